# cmake -DOUT=assets.zip "-DROOTS=folder|folder..." -P PackAssets.cmake
# Packs the asset folders into one zip, as the installed game reads them (engine/platform/
# ArchiveSource.h): every file under each folder by its path below it, a path in an earlier folder
# winning over a later one, as the game searches them. The entries are sorted and stamped with one
# time, so the same content packs the same; the archive is replaced only when it comes out
# different, so what depends on it rebuilds only then.
cmake_minimum_required(VERSION 3.25)
foreach(var OUT ROOTS)
  if(NOT ${var})
    message(FATAL_ERROR "give ${var}")
  endif()
endforeach()
string(REPLACE "|" ";" roots "${ROOTS}")
set(stage "${OUT}.d")
file(REMOVE_RECURSE "${stage}")
set(taken)
foreach(root IN LISTS roots)
  file(GLOB_RECURSE files RELATIVE "${root}" LIST_DIRECTORIES false "${root}/*")
  foreach(rel IN LISTS files)
    if(rel IN_LIST taken)
      continue()
    endif()
    list(APPEND taken "${rel}")
    get_filename_component(dir "${stage}/${rel}" DIRECTORY)
    file(COPY "${root}/${rel}" DESTINATION "${dir}")
  endforeach()
endforeach()
list(SORT taken)
string(REPLACE ";" "\n" listing "${taken}")
file(WRITE "${OUT}.files" "${listing}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}.new" --format=zip --mtime=2020-01-01
                        "--files-from=${OUT}.files"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot pack ${OUT}: ${err}")
endif()
file(REMOVE_RECURSE "${stage}")
file(REMOVE "${OUT}.files")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.new" "${OUT}")
file(REMOVE "${OUT}.new")
