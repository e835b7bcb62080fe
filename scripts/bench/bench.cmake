# The benchmark's own programs (scripts/bench.sh), built on request and
# never installed: the floor, linked as the Linux program is, and the timer
# that runs commands interleaved. Included from CMakeLists.txt.
add_executable(emushift_bench_floor EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/floor.cpp)
target_compile_options(emushift_bench_floor PRIVATE ${EMUSHIFT_WARNINGS} ${EMUSHIFT_CORE_FLAGS})
emushift_linux_link(emushift_bench_floor)
add_executable(emushift_bench_interleave EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/interleave.cpp)
target_compile_options(emushift_bench_interleave PRIVATE ${EMUSHIFT_WARNINGS})
