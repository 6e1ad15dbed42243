# cmake -DREBOUND=exe [-DEMULATOR=runner] -DARCHIVE=assets.zip "-DMODULES=a.so|b.so" [-DONE_LIBRARY=ON] -DWORK=dir
#       -P OnlyTheArchive.cmake
# The game as a package holds it: the program (with its modules, where it has any) and the one
# archive of its assets, no asset folder anywhere (none named by the environment either). A
# window-less run and an offscreen one (a picture and the mix) go through with no error logged.
# A program linked in one (ONE_LIBRARY) opens no module: it has no loader to call, and no module
# file is beside it. A damaged archive stops the start with the archive named, before the data
# folder is made.
include(${CMAKE_CURRENT_LIST_DIR}/FreshWork.cmake)
if(NOT ARCHIVE)
  message(FATAL_ERROR "give ARCHIVE")
endif()
unset(ENV{REBOUND_ASSETS})
unset(ENV{REBOUND_GENERATED_ASSETS})
get_filename_component(exe "${REBOUND}" NAME)
file(COPY "${REBOUND}" DESTINATION "${WORK}/game/bin")
file(COPY "${ARCHIVE}" DESTINATION "${WORK}/game/share/rebound")
string(REPLACE "|" ";" MODULES "${MODULES}")
foreach(module IN LISTS MODULES)
  file(COPY "${module}" DESTINATION "${WORK}/game/lib/rebound")
endforeach()
set(game "${WORK}/game/bin/${exe}")
set(base --headless --seed 1 --log --set network.reachability=offline)

function(run name)
  execute_process(COMMAND ${EMULATOR} "${game}" ${base} ${ARGN} --data-dir "${WORK}/data-${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "error:|cannot")
    message(FATAL_ERROR "${name}: exit ${rc}\n${out}${err}")
  endif()
endfunction()
run(windowless --seconds 3 --autoplay --trace "${WORK}/trace.jsonl")
file(STRINGS "${WORK}/trace.jsonl" scenes REGEX "\"event\":\"scene\"")
if(NOT scenes)
  message(FATAL_ERROR "the window-less run loaded no scene")
endif()
run(offscreen --frames 30 --screenshot "${WORK}/shot.png" --audio-capture "${WORK}/mix.wav")
foreach(out shot.png mix.wav)
  file(SIZE "${WORK}/${out}" size)
  if(size LESS 1000)
    message(FATAL_ERROR "the offscreen run wrote ${size} bytes of ${out}")
  endif()
endforeach()

if(ONE_LIBRARY)
  execute_process(COMMAND nm -D --undefined-only "${game}" OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR undefined MATCHES "[ \n](dlopen|dlsym|dlmopen)(@|\n)")
    message(FATAL_ERROR "the one-library program can open modules (nm: ${rc}):\n${undefined}")
  endif()
  if(MODULES)
    message(FATAL_ERROR "a one-library build has no modules, given ${MODULES}")
  endif()
endif()

# Cut in half: the central directory at its end is gone.
set(damaged "${WORK}/game/share/rebound/assets.zip")
file(SIZE "${ARCHIVE}" size)
math(EXPR half "${size} / 2")
execute_process(COMMAND truncate -s ${half} "${damaged}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot cut ${damaged}")
endif()
refused("a damaged archive" "${damaged}: not a usable zip archive" "${WORK}/data-damaged"
        ${EMULATOR} "${game}" ${base} --frames 2 --data-dir "${WORK}/data-damaged")
