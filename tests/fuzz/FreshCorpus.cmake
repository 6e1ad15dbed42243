# The fuzz runs' fixture (cmake -DWORK=dir -DNAMES="a;b;..." -P FreshCorpus.cmake): WORK emptied,
# with an empty folder in it for each target's new inputs.
if(NOT WORK OR NOT NAMES)
  message(FATAL_ERROR "give WORK and NAMES")
endif()
file(REMOVE_RECURSE "${WORK}")
foreach(name ${NAMES})
  file(MAKE_DIRECTORY "${WORK}/${name}")
endforeach()
