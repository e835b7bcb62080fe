# The Wine test of emushift.exe: the scenario table in one console session,
# the screens as a terminal shows them, a run without a console. Included
# from tests/CMakeLists.txt after emushift_scenario; needs the cross builds
# of platform/windows/cross_build.cmake (EMUSHIFT_WINDOWS on).
if(NOT TARGET emushift_windows_x86_64)
  return()
endif()

find_program(EMUSHIFT_WINE wine)
find_program(EMUSHIFT_WINESERVER wineserver PATHS /usr/lib/wine)
if(NOT EMUSHIFT_WINE OR NOT EMUSHIFT_WINESERVER)
  message(WARNING "wine not found: the Wine test will fail until it is installed")
  set(EMUSHIFT_WINE /usr/bin/wine)
  set(EMUSHIFT_WINESERVER /usr/lib/wine/wineserver)
endif()

add_executable(emushift_wine_tests
  ${CMAKE_CURRENT_LIST_DIR}/wine_test.cpp ${CMAKE_CURRENT_LIST_DIR}/wine_runner.cpp)
target_link_libraries(emushift_wine_tests PRIVATE emushift_scenario emushift_crash_support
                      GTest::gtest_main)
target_compile_options(emushift_wine_tests PRIVATE ${EMUSHIFT_WARNINGS})
target_compile_definitions(emushift_wine_tests PRIVATE
  EMUSHIFT_WINE="${EMUSHIFT_WINE}"
  EMUSHIFT_WINESERVER="${EMUSHIFT_WINESERVER}"
  EMUSHIFT_EXE_X86_64="${EMUSHIFT_EXE_x86_64}"
  EMUSHIFT_EXE_I686="${EMUSHIFT_EXE_i686}"
  EMUSHIFT_SCRDUMP_EXE="${EMUSHIFT_SCRDUMP_EXE_x86_64}")
add_dependencies(emushift_wine_tests emushift_windows_x86_64 emushift_windows_i686)
# One test for the whole program: its cases share one prefix and one console.
add_test(NAME emushift_wine_tests COMMAND emushift_wine_tests)
set_tests_properties(emushift_wine_tests PROPERTIES TIMEOUT 1200)
