# The DOSBox test of EMUSHIFT.COM: the scenario table run in one headless
# DOSBox session. Included from tests/CMakeLists.txt after emushift_scenario;
# needs the targets of platform/dos/dos.cmake (EMUSHIFT_DOS on).
if(NOT TARGET emushift_com)
  return()
endif()

find_program(EMUSHIFT_DOSBOX dosbox)
if(NOT EMUSHIFT_DOSBOX)
  message(WARNING "dosbox not found: the DOS test will fail until it is installed")
  set(EMUSHIFT_DOSBOX /usr/bin/dosbox)
endif()

add_executable(emushift_dos_tests
  ${CMAKE_CURRENT_LIST_DIR}/dosbox_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dosbox_runner.cpp)
target_link_libraries(emushift_dos_tests PRIVATE emushift_scenario GTest::gtest_main)
target_compile_options(emushift_dos_tests PRIVATE ${EMUSHIFT_WARNINGS})
target_compile_definitions(emushift_dos_tests PRIVATE
  EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
  EMUSHIFT_DOSBOX_CONF="${CMAKE_CURRENT_LIST_DIR}/dosbox.conf"
  EMUSHIFT_COM_PATH="${EMUSHIFT_COM}"
  EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}")
add_dependencies(emushift_dos_tests emushift_com scrdump_com)
# One test for the whole program: its cases share one DOSBox session.
add_test(NAME emushift_dos_tests COMMAND emushift_dos_tests)
set_tests_properties(emushift_dos_tests PROPERTIES TIMEOUT 600)
