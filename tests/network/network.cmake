# The network lane: the real Linux program on an sshfs and an smbnetfs
# mount of private servers started on 127.0.0.1 for the run (share_lane.h).
# One ctest; it reports itself skipped where FUSE or the packages are
# missing. Included from tests/CMakeLists.txt.
add_executable(emushift_network_tests ${CMAKE_CURRENT_LIST_DIR}/network_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/share_lane.cpp)
target_link_libraries(emushift_network_tests PRIVATE emushift_crash_support GTest::gtest)
target_compile_options(emushift_network_tests PRIVATE ${EMUSHIFT_WARNINGS})
target_compile_definitions(emushift_network_tests PRIVATE EMUSHIFT_PROGRAM="$<TARGET_FILE:emushift>")
add_dependencies(emushift_network_tests emushift)
add_test(NAME emushift_network_lane COMMAND emushift_network_tests)
# Its kill tables keep every processor busy, as the tmpfs ones do.
set_tests_properties(emushift_network_lane PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
                     PROCESSORS ${EMUSHIFT_PROCESSORS})
