# cmake -DREBOUND=exe [-DEMULATOR=runner] -DWORK=dir -P LoadsOnlyWhatItUses.cmake
# A headless run that neither draws, mixes nor asks the network loads no window, GL, sound or
# network library (the dynamic loader's own account, LD_DEBUG=files); a screenshot loads the
# renderer's module, a captured mix the mixer's, a request the HTTP client's, none the others';
# and a copy of the game without its modules says which one it lacks (a request fails with the
# module named, and the game goes on).
include(${CMAKE_CURRENT_LIST_DIR}/FreshWork.cmake)
set(base --headless --frames 2 --seed 1 --data-dir "${WORK}/data")
set(window_libs libSDL2 libGLESv2 libEGL libGLX libX11 libwayland libxkbcommon libfreetype librebound-gles.so)
set(sound_libs libopenal libpulse libasound librebound-openal.so)
set(net_libs libcurl libgnutls libssh libldap librebound-http.so)
# Online (and by default on a machine with a network interface up) the boot scene asks the geo-IP
# service in its first frame; here a closed port answers. Offline it asks nothing.
set(online --set network.reachability=online --set ads.geoIpUrl=http://127.0.0.1:9/geoip)
set(offline --set network.reachability=offline)

# run(<name> <wanted libs> <refused libs> args...): the run succeeds and loads what it must.
function(run name wanted refused)
  set(ENV{LD_DEBUG} files)
  execute_process(COMMAND ${EMULATOR} "${REBOUND}" ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE log)
  unset(ENV{LD_DEBUG})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: exit ${rc}\n${log}")
  endif()
  foreach(lib IN LISTS refused)  # a library by its name or a module by its path
    string(REGEX MATCH "file=[^ ]*${lib}" found "${log}")
    if(found)
      message(FATAL_ERROR "${name} loaded ${lib}")
    endif()
  endforeach()
  foreach(lib IN LISTS wanted)
    string(REGEX MATCH "file=[^ ]*${lib}" found "${log}")
    if(NOT found)
      message(FATAL_ERROR "${name} did not load ${lib}")
    endif()
  endforeach()
endfunction()

run(headless "" "${window_libs};${sound_libs};${net_libs}" ${base} ${offline})
run(screenshot "librebound-gles.so;libSDL2" "libopenal;librebound-openal.so;${net_libs}" ${base} ${offline} --screenshot "${WORK}/shot.png")
run(capture "librebound-openal.so;libopenal" "librebound-gles.so;libSDL2;libGLESv2;libEGL;${net_libs}" ${base} ${offline} --audio-capture "${WORK}/mix.wav")
run(online "librebound-http.so;libcurl" "${window_libs};${sound_libs}" ${base} ${online})

# The executable alone, away from its modules.
file(COPY "${REBOUND}" DESTINATION "${WORK}/bare/bin")
get_filename_component(exe "${REBOUND}" NAME)
foreach(case "--screenshot|${WORK}/bare/shot.png|librebound-gles.so" "--audio-capture|${WORK}/bare/mix.wav|librebound-openal.so")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 option)
  list(GET parts 1 output)
  list(GET parts 2 module)
  refused("${option} without ${module}" "cannot find the module ${module}" "${output}"
          ${EMULATOR} "${WORK}/bare/bin/${exe}" ${base} ${option} "${output}")
endforeach()
execute_process(COMMAND ${EMULATOR} "${WORK}/bare/bin/${exe}" --headless --seconds 12 --seed 1 --data-dir "${WORK}/bare/data"
                        --log ${online} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}${err}" "cannot find the module librebound-http.so" says)
if(NOT rc EQUAL 0 OR says EQUAL -1)
  message(FATAL_ERROR "online without librebound-http.so: exit ${rc}, wanted 0 and a line naming it\n${out}${err}")
endif()
