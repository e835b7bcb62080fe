# The release checks: the manual page, cmake --install, the packages cpack
# makes (and lintian's verdict on the .deb). Included from
# tests/CMakeLists.txt. The sanitizer build is no release: it has none.
if(EMUSHIFT_SANITIZE)
  return()
endif()
set(EMUSHIFT_PACKAGING_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(EMUSHIFT_TEST_PACKAGES ${CMAKE_BINARY_DIR}/test-packages)

add_test(NAME emushift_man_page
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_man.sh ${PROJECT_SOURCE_DIR}/packaging/emushift.1)
# The DOS programs that were built, as the install tree should hold them.
add_test(NAME emushift_install
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_install.sh ${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/samples
                 $<$<TARGET_EXISTS:emushift_com>:./share/emushift/dos/EMUSHIFT.COM>
                 $<$<TARGET_EXISTS:emushift_com_8086>:./share/emushift/dos/8086/EMUSHIFT.COM>)

add_test(NAME emushift_cpack
         COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                 -B ${EMUSHIFT_TEST_PACKAGES})
set_tests_properties(emushift_cpack PROPERTIES FIXTURES_SETUP emushift_packages TIMEOUT 300)
add_test(NAME emushift_packages
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_packages.sh ${EMUSHIFT_TEST_PACKAGES}
                 ${PROJECT_SOURCE_DIR}/samples)
find_program(EMUSHIFT_LINTIAN lintian)
if(NOT EMUSHIFT_LINTIAN)
  set(EMUSHIFT_LINTIAN lintian)
endif()
add_test(NAME emushift_lintian
         COMMAND sh -c "${EMUSHIFT_LINTIAN} --fail-on error --display-level '>=warning' --show-overrides ${EMUSHIFT_TEST_PACKAGES}/emushift_${EMUSHIFT_VERSION}_*.deb")
set_tests_properties(emushift_packages emushift_lintian PROPERTIES
                     FIXTURES_REQUIRED emushift_packages TIMEOUT 300)

# EMUSH500.ZIP unpacked and its program run in DOSBox: one test program,
# since its cases share the unpacked archive.
if(TARGET emushift_dos_tests)
  add_executable(emushift_zip_tests ${EMUSHIFT_PACKAGING_TESTS}/dos_archive_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_runner.cpp)
  target_include_directories(emushift_zip_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/dos)
  target_link_libraries(emushift_zip_tests PRIVATE emushift_scenario GTest::gtest_main)
  target_compile_options(emushift_zip_tests PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(emushift_zip_tests PRIVATE
    EMUSHIFT_ZIP_PATH="${EMUSHIFT_ZIP}"
    EMUSHIFT_ZIP_8086=$<BOOL:$<TARGET_EXISTS:emushift_com_8086>>
    EMUSHIFT_DOS_SOURCES="${PROJECT_SOURCE_DIR}/packaging/dos"
    EMUSHIFT_LICENSE="${PROJECT_SOURCE_DIR}/LICENSE"
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
    EMUSHIFT_DOSBOX_CONF="${PROJECT_SOURCE_DIR}/tests/dos/dosbox.conf"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}")
  add_dependencies(emushift_zip_tests emushift_zip scrdump_com)
  add_test(NAME emushift_zip_tests COMMAND emushift_zip_tests)
  set_tests_properties(emushift_zip_tests PROPERTIES TIMEOUT 300)
endif()
