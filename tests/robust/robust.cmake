# Robustness: the fuzz harness and its corpus replay, the odd-file,
# fault-sweep, full-disk and gigabyte tests. Included from tests/CMakeLists.txt.
add_library(emushift_robust_support STATIC ${CMAKE_CURRENT_LIST_DIR}/run_checks.cpp)
target_include_directories(emushift_robust_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(emushift_robust_support PUBLIC emushift_scenario)
target_compile_options(emushift_robust_support PRIVATE ${EMUSHIFT_WARNINGS})

# The harness, once with the usual stream blocks and once with three-byte
# blocks so that inputs reach every refill and flush boundary.
function(emushift_fuzz_harness name core)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/../fuzz/fuzz_harness.cpp
                 ${PROJECT_SOURCE_DIR}/frame/banner.cpp ${PROJECT_SOURCE_DIR}/platform/test/os_test.cpp)
  target_link_libraries(${name} PRIVATE emushift_robust_support ${core} emushift_hosted)
  target_compile_options(${name} PRIVATE ${EMUSHIFT_WARNINGS})
  # Every input kept in the repository runs in the normal test run, no AFL needed.
  add_test(NAME ${name}_replay
           COMMAND ${name} ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus ${CMAKE_CURRENT_LIST_DIR}/../fuzz/found)
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300)
endfunction()
emushift_fuzz_harness(emushift_fuzz emushift_test_core)
emushift_fuzz_harness(emushift_fuzz_small emushift_small_core)

# Odd files, every file step failing in turn, a full tmpfs.
emushift_test_program(emushift_robust_tests emushift_test_core robust_test.cpp fault_sweep_test.cpp
                      round_trip_test.cpp)
target_link_libraries(emushift_robust_tests PRIVATE emushift_robust_support)

# The gigabyte drop file runs on the Linux program's 64 KiB stream blocks.
emushift_test_program(emushift_big_file_tests emushift_core big_file_test.cpp)
target_link_libraries(emushift_big_file_tests PRIVATE emushift_robust_support)
