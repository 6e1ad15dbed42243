# include()d by the scripts that run the built game (cmake -DREBOUND=exe -DWORK=dir -P ...):
# checks both are given and makes WORK an empty folder, with the user's settings folder in it so
# no settings file of the machine's user takes part.
if(NOT REBOUND OR NOT WORK)
  message(FATAL_ERROR "give REBOUND and WORK")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")

# refused(<what> <says> <left> command...): the command exits 1 saying `says` on stderr, and
# nothing is at `left` (what it must not have made).
function(refused what says left)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${says}" at)
  if(NOT rc EQUAL 1 OR at EQUAL -1)
    message(FATAL_ERROR "${what}: exit ${rc}, wanted 1 and a line saying \"${says}\"\n${out}${err}")
  endif()
  if(EXISTS "${left}")
    message(FATAL_ERROR "${what} left ${left}")
  endif()
endfunction()
