# Shared compile settings for every target of the project.
set(REBOUND_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")
# Content made at build time (the synthesised sound clips, the copied fonts), a second resource root.
set(REBOUND_GENERATED_ASSETS_DIR "${CMAKE_BINARY_DIR}/generated/assets")

if(REBOUND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors in our own code.
function(rebound_target_options target)
  # -Wno-restrict: g++ 12 reports false overlaps in std::string concatenation at -O3 (GCC PR 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter -Wno-restrict)
endfunction()

# The source tree's asset folders as compile definitions, for tests and benchmarks only: a shipped
# target (the app, the engine and game libraries) finds its assets beside its executable.
function(rebound_source_assets target)
  target_compile_definitions(${target} PRIVATE REBOUND_ASSETS_DIR="${REBOUND_ASSETS_DIR}"
                                                REBOUND_GENERATED_ASSETS_DIR="${REBOUND_GENERATED_ASSETS_DIR}")
endfunction()
