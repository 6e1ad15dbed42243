# cmake -DBENCH=pile_bench -DBARE=pile_bare -P PileSmoke.cmake: a short run of each prints its one
# line in the agreed shape, and the two agree on every count and on the final states' hash (the
# engine's physics matches Bullet alone doing the same bodies). Times are never checked.
set(shape "^game_s=5\\.000 frames=300 spawned=[0-9]+ dropped=[0-9]+ wall_s=[0-9]+\\.[0-9][0-9][0-9]")
set(stats " peak_contacts=[0-9]+ peak_active=[0-9]+ end_depth=[0-9.]+ hash=[0-9a-f]+\n$")
foreach(exe BENCH BARE)
  execute_process(COMMAND ${${exe}} --seconds 5 RESULT_VARIABLE rc OUTPUT_VARIABLE plain ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT plain MATCHES "${shape}\n$" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${${exe}} --seconds 5: exit ${rc}, printed \"${plain}\", stderr \"${err}\"")
  endif()
  execute_process(COMMAND ${${exe}} --seconds 5 --stats RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${shape}${stats}")
    message(FATAL_ERROR "${${exe}} --seconds 5 --stats: exit ${rc}, printed \"${out}\"")
  endif()
  string(REGEX REPLACE " wall_s=[0-9.]+" "" ${exe}_line "${out}")
endforeach()
if(NOT BENCH_line STREQUAL BARE_line)
  message(FATAL_ERROR "the engine and Bullet alone differ:\n  ${BENCH_line}  ${BARE_line}")
endif()
execute_process(COMMAND ${BENCH} --seconds 5 --set physics.solverIterations=0 RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "physics.solverIterations")
  message(FATAL_ERROR "a bad setting: exit ${rc}, stderr \"${err}\"")
endif()
