# include()d by the scripts that run the built game (cmake -DREBOUND=exe -DWORK=dir -P ...):
# checks both are given and makes WORK an empty folder, with the user's settings folder in it so
# no settings file of the machine's user takes part.
if(NOT REBOUND OR NOT WORK)
  message(FATAL_ERROR "give REBOUND and WORK")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")
