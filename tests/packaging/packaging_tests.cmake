# The release checks: the manual page, cmake --install, the packages cpack
# makes (and lintian's verdict on the .deb). Included from
# tests/CMakeLists.txt.
set(EMUSHIFT_PACKAGING_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(EMUSHIFT_TEST_PACKAGES ${CMAKE_BINARY_DIR}/test-packages)

add_test(NAME emushift_man_page
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_man.sh ${PROJECT_SOURCE_DIR}/packaging/emushift.1)
add_test(NAME emushift_install
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_install.sh ${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/samples)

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
