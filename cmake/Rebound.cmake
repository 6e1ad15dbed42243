# Shared compile settings for every target of the project.
set(REBOUND_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")
# Content made at build time (the synthesised sound clips, the copied fonts), a second resource root.
set(REBOUND_GENERATED_ASSETS_DIR "${CMAKE_BINARY_DIR}/generated/assets")

# No fused multiply-adds in our own code: g++ fuses a * b + c wherever the CPU has the instruction
# (arm64 always; x86_64 only with -mfma, which we never give), and a fused result differs from the
# two rounded steps in its last bits, so a seeded run would play differently on a phone. Unfused,
# every +, -, * and / rounds alike on both CPUs. (Bullet's own library is Debian's, fused on arm64.)
add_compile_options(-ffp-contract=off)

if(REBOUND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer cannot share a build with AddressSanitizer.
if(REBOUND_TSAN)
  if(REBOUND_SANITIZE)
    message(FATAL_ERROR "REBOUND_TSAN and REBOUND_SANITIZE exclude each other: use separate build trees")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Warnings are errors in our own code.
function(rebound_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter)
  # -Wno-restrict: g++ 12 reports false overlaps in std::string concatenation at -O3 (GCC PR 105329).
  # clang has no such warning and refuses the flag.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # clang's -Wall also asks for braces that brace elision makes optional, as in the tests' named
  # cases, Case{"name", ...} with the name in a base; g++ asks for them in C only.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-missing-braces)
  endif()
endfunction()

# The source tree's asset folders as compile definitions, for tests and benchmarks only: a shipped
# target (the app, the engine and game libraries) finds its assets beside its executable.
function(rebound_source_assets target)
  target_compile_definitions(${target} PRIVATE REBOUND_ASSETS_DIR="${REBOUND_ASSETS_DIR}"
                                                REBOUND_GENERATED_ASSETS_DIR="${REBOUND_GENERATED_ASSETS_DIR}")
endfunction()

# rebound_add_app_driver(NAME SOURCES... [LIBS libs...]): a GoogleTest program that runs the built
# `rebound` as a child process (its path in REBOUND_APP_BINARY), registered whole as one CTest case
# by the caller, since each of its cases is long.
function(rebound_add_app_driver name)
  cmake_parse_arguments(D "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${D_SOURCES})
  target_link_libraries(${name} PRIVATE ${D_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE REBOUND_APP_BINARY="$<TARGET_FILE:rebound>")
  rebound_target_options(${name})
  add_dependencies(${name} rebound)
endfunction()

# rebound_uses_devserver(TARGET): a test program that starts the built rebound-devserver as a
# child (tests/support/DevServer.h reads its path from REBOUND_DEVSERVER_BINARY), or the one
# REBOUND_HOST_DEVSERVER names where this tree does not build its own (tools/devserver).
function(rebound_uses_devserver target)
  if(REBOUND_HOST_DEVSERVER)
    target_compile_definitions(${target} PRIVATE REBOUND_DEVSERVER_BINARY="${REBOUND_HOST_DEVSERVER}")
    return()
  endif()
  target_compile_definitions(${target} PRIVATE REBOUND_DEVSERVER_BINARY="$<TARGET_FILE:rebound-devserver>")
  add_dependencies(${target} rebound-devserver)
endfunction()

# rebound_add_module(NAME SOURCES... [LIBS libs...]): a part of the engine that the app loads on
# demand (engine/platform/Module.h), lib<NAME>.so. It links only the libraries behind it; the
# engine's own symbols come from the executable, which exports them. Built beside the app's
# executable. With REBOUND_ONE_LIBRARY it is a static library instead, which a program links in
# whole (rebound_link_module).
function(rebound_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  if(REBOUND_ONE_LIBRARY)
    add_library(${name} STATIC ${M_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_LIBS})
    rebound_target_options(${name})
    return()
  endif()
  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  rebound_target_options(${name})
  set_property(GLOBAL APPEND PROPERTY REBOUND_MODULES ${name})
  install(TARGETS ${name} LIBRARY DESTINATION lib/rebound)
endfunction()

# rebound_link_module(TARGET MODULE): TARGET can have MODULE's entry point: beside it as the
# module file, or, with REBOUND_ONE_LIBRARY, linked in whole (nothing refers to the entry but
# ModuleEntry's weak reference, which would pull nothing out of the library).
function(rebound_link_module target module)
  if(REBOUND_ONE_LIBRARY)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${module}>")
    return()
  endif()
  add_dependencies(${target} ${module})
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E create_symlink
                     $<TARGET_FILE:${module}> $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:${module}>)
endfunction()
