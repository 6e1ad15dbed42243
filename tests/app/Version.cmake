# cmake -DREBOUND=exe [-DEMULATOR=runner] -DSETTINGS=settings.json -P Version.cmake: `rebound --version` prints exactly
# "rebound <app.version>" from the settings it ships with, and exits 0.
file(READ ${SETTINGS} text)
string(JSON version GET "${text}" settings app.version)
execute_process(COMMAND ${EMULATOR} ${REBOUND} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "rebound ${version}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "rebound --version: exit ${rc}, printed \"${out}\", stderr \"${err}\"; "
                      "wanted \"rebound ${version}\"")
endif()
