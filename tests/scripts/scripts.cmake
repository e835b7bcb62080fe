# The scripts' own reports: scripts/skipped.sh, which the test command runs
# after each pass, on a result file of every kind of test; and
# scripts/programs.sh, which scripts/try.sh ends with, on this build
# directory. Included from tests/CMakeLists.txt.
set(EMUSHIFT_SCRIPT_TESTS ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME emushift_skip_summary
         COMMAND sh ${EMUSHIFT_SCRIPT_TESTS}/check_skipped.sh ${PROJECT_SOURCE_DIR}/scripts/skipped.sh
                 ${EMUSHIFT_SCRIPT_TESTS}/skipped-results.xml
                 ${EMUSHIFT_SCRIPT_TESTS}/skipped-expected.txt)
add_test(NAME emushift_programs_list
         COMMAND sh ${EMUSHIFT_SCRIPT_TESTS}/check_programs.sh ${PROJECT_SOURCE_DIR}/scripts/programs.sh
                 ${CMAKE_BINARY_DIR}
                 $<IF:$<TARGET_EXISTS:emushift_com>,1,0>
                 $<IF:$<TARGET_EXISTS:emushift_com_8086>,1,0>
                 $<IF:$<TARGET_EXISTS:emushift_windows_x86_64>,1,0>)
