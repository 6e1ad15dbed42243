# cmake -DREBOUND=exe [-DEMULATOR=runner] -DWORK=dir -P OutputsOverDevices.cmake
# Every output the command line names (the save tool's file, the captured mix, the screenshot, the
# recording) is refused with one clear line when its path holds a device, and the device node stays. The
# node has the null device's numbers, so a writer that failed to refuse would write into nothing
# harmful; without root (mknod refused) a pipe stands in.
include(${CMAKE_CURRENT_LIST_DIR}/FreshWork.cmake)
set(node "${WORK}/null")
execute_process(COMMAND mknod "${node}" c 1 3 RESULT_VARIABLE made ERROR_QUIET)
set(kind "character special file")
if(NOT made EQUAL 0)
  execute_process(COMMAND mkfifo "${node}" RESULT_VARIABLE made)
  set(kind "fifo")
endif()
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make ${node}")
endif()
file(WRITE "${WORK}/in.json" "{\"TopScore\":3}")

set(runs
  "save|encode|${WORK}/in.json|${node}"
  "--headless|--frames|2|--seed|1|--data-dir|${WORK}/data|--audio-capture|${node}"
  "--headless|--frames|2|--seed|1|--data-dir|${WORK}/data|--screenshot|${node}"
  "--headless|--frames|2|--seed|1|--data-dir|${WORK}/data|--record|${node}")
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" args "${run}")
  execute_process(COMMAND ${EMULATOR} "${REBOUND}" ${args} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${args}: exit ${rc}, wanted 1\n${err}")
  endif()
  string(FIND "${err}" "${node}: it is " at)
  string(FIND "${err}" "not a regular file" why)
  if(at EQUAL -1 OR why EQUAL -1)
    message(FATAL_ERROR "${args}: the error does not say that ${node} is not a regular file:\n${err}")
  endif()
  execute_process(COMMAND stat -c %F "${node}" OUTPUT_VARIABLE now OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT now STREQUAL kind)
    message(FATAL_ERROR "${args}: ${node} is now a ${now}, it was a ${kind}")
  endif()
endforeach()
