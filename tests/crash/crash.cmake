# Crash-proofness: the crash table on the test platform (kills and power
# cuts at every file step), the real Linux program killed and failed at
# every system call under strace, and two runs at once. Included from
# tests/CMakeLists.txt.
add_library(emushift_crash_support STATIC ${CMAKE_CURRENT_LIST_DIR}/dir_state.cpp
            ${CMAKE_CURRENT_LIST_DIR}/process.cpp ${CMAKE_CURRENT_LIST_DIR}/crash_table.cpp
            ${CMAKE_CURRENT_LIST_DIR}/race.cpp ${CMAKE_CURRENT_LIST_DIR}/strace_table.cpp)
target_include_directories(emushift_crash_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(emushift_crash_support PUBLIC emushift_scenario GTest::gtest)
target_compile_options(emushift_crash_support PRIVATE ${EMUSHIFT_WARNINGS})

# The crash table, and everyday sequences of runs on the test platform and on
# the real program.
emushift_test_program(emushift_crash_tests emushift_test_core
                      ${CMAKE_CURRENT_LIST_DIR}/crash_table_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/sequence_test.cpp)
target_link_libraries(emushift_crash_tests PRIVATE emushift_crash_support)
target_compile_definitions(emushift_crash_tests PRIVATE EMUSHIFT_PROGRAM="$<TARGET_FILE:emushift>")
add_dependencies(emushift_crash_tests emushift)

# The real program, as a BBS runs it.
add_executable(emushift_linux_crash_tests ${CMAKE_CURRENT_LIST_DIR}/linux_crash_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/race_test.cpp)
target_link_libraries(emushift_linux_crash_tests PRIVATE emushift_crash_support GTest::gtest_main)
target_compile_options(emushift_linux_crash_tests PRIVATE ${EMUSHIFT_WARNINGS})
target_compile_definitions(emushift_linux_crash_tests PRIVATE
                           EMUSHIFT_PROGRAM="$<TARGET_FILE:emushift>")
add_dependencies(emushift_linux_crash_tests emushift)
# Each of these keeps every processor busy: ctest is told so, and runs
# nothing beside them that a starved emulator could fail for.
include(ProcessorCount)
ProcessorCount(EMUSHIFT_PROCESSORS)
if(EMUSHIFT_PROCESSORS EQUAL 0)
  set(EMUSHIFT_PROCESSORS 1)
endif()
gtest_discover_tests(emushift_linux_crash_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 900 PROCESSORS ${EMUSHIFT_PROCESSORS})
