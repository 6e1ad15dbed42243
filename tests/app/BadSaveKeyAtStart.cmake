# cmake -DREBOUND=exe [-DEMULATOR=runner] -DWORK=dir -P BadSaveKeyAtStart.cmake
# A save key or IV of the wrong length would read the player's save as damaged and start a new
# player over it. The start stops instead, with a line naming the setting (never its value), before
# the data folder is made or anything in it is opened: the folder below holds a save and a damaged
# preference file that any start would read, or keep aside.
include(${CMAKE_CURRENT_LIST_DIR}/FreshWork.cmake)
file(MAKE_DIRECTORY "${WORK}/data")
file(WRITE "${WORK}/data/GameInfo.dat" "the player's save")
file(WRITE "${WORK}/data/prefs.json" "{damaged")

# setting|value ("-" for none)|what the line says
set(cases
  "save.aesKey|short|must be 16 bytes, it has 5"
  "save.aesIV|-|is not set"
  "save.aesKey|seventeen-bytes!!|must be 16 bytes, it has 17")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 setting)
  list(GET parts 1 value)
  list(GET parts 2 wants)
  if(value STREQUAL "-")
    set(value "")
  endif()
  foreach(folder data fresh)
    execute_process(
      COMMAND ${EMULATOR} "${REBOUND}" --headless --frames 2 --data-dir "${WORK}/${folder}" --set "${setting}=${value}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 1)
      message(FATAL_ERROR "${setting}=${value}: exit ${rc}, wanted 1\n${err}")
    endif()
    string(FIND "${err}" "\"${setting}\" ${wants}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${setting}=${value}: the error does not say \"${setting}\" ${wants}:\n${err}")
    endif()
    if(NOT value STREQUAL "")
      string(FIND "${err}${out}" "${value}" shown)
      if(NOT shown EQUAL -1)
        message(FATAL_ERROR "${setting}: the value is shown:\n${err}${out}")
      endif()
    endif()
  endforeach()
  if(EXISTS "${WORK}/fresh")
    message(FATAL_ERROR "${setting}=${value}: the data folder was made")
  endif()
  file(GLOB left RELATIVE "${WORK}/data" "${WORK}/data/*")
  list(SORT left)
  if(NOT left STREQUAL "GameInfo.dat;prefs.json")
    message(FATAL_ERROR "${setting}=${value}: the data folder now holds ${left}")
  endif()
  file(READ "${WORK}/data/GameInfo.dat" save)
  file(READ "${WORK}/data/prefs.json" prefs)
  if(NOT save STREQUAL "the player's save" OR NOT prefs STREQUAL "{damaged")
    message(FATAL_ERROR "${setting}=${value}: a file in the data folder changed")
  endif()
endforeach()
