# cmake -DREBOUND=exe [-DEMULATOR=runner] -DSETTINGS=settings.json -P Version.cmake (or
# -DARCHIVE=assets.zip, the installed game's, whose settings.json it reads): `rebound --version` prints exactly
# "rebound <app.version>" from the settings it ships with, and exits 0.
if(ARCHIVE)
  get_filename_component(out "${ARCHIVE}" DIRECTORY)
  set(unpacked "${out}/version-check")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ARCHIVE}" settings.json WORKING_DIRECTORY "${unpacked}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "no settings.json in ${ARCHIVE}: ${err}")
  endif()
  set(SETTINGS "${unpacked}/settings.json")
endif()
file(READ ${SETTINGS} text)
if(unpacked)
  file(REMOVE_RECURSE "${unpacked}")
endif()
string(JSON version GET "${text}" settings app.version)
execute_process(COMMAND ${EMULATOR} ${REBOUND} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "rebound ${version}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "rebound --version: exit ${rc}, printed \"${out}\", stderr \"${err}\"; "
                      "wanted \"rebound ${version}\"")
endif()
