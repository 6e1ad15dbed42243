# The tools that make content at build time (tools/synth, tools/icon) run on the build machine. In a
# cross build they cannot be the target's programs, so this builds them from the same sources for
# the build machine, in a project of its own under build/<preset>/host-tools, and stands them in as
# imported programs of the same names. The host project builds nothing else but what they link.
# It takes CMAKE_BUILD_PARALLEL_LEVEL from the environment for its jobs, as `cmake --build` does.
include(ExternalProject)
set(REBOUND_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(REBOUND_HOST_SYNTH ${REBOUND_HOST_TOOLS_DIR}/tools/synth/rebound_synth)
set(REBOUND_HOST_ICON ${REBOUND_HOST_TOOLS_DIR}/tools/icon/rebound_icon)
ExternalProject_Add(rebound_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${REBOUND_HOST_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DREBOUND_TESTS=OFF -DREBOUND_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target rebound_synth rebound_icon
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${REBOUND_HOST_SYNTH} ${REBOUND_HOST_ICON}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
foreach(tool synth icon)
  string(TOUPPER ${tool} upper)
  add_executable(rebound_${tool} IMPORTED GLOBAL)
  set_target_properties(rebound_${tool} PROPERTIES IMPORTED_LOCATION ${REBOUND_HOST_${upper}})
  add_dependencies(rebound_${tool} rebound_host_tools)
endforeach()
