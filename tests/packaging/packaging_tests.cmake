# The release checks: the manual page, cmake --install, the packages cpack
# makes (and lintian's verdict on the .deb), the release archives (DOS,
# FreeDOS, Windows) unpacked and their programs run, and the release with
# its checksums and versions. Included from tests/CMakeLists.txt. The
# sanitizer build is no release: it has none.
if(EMUSHIFT_SANITIZE)
  return()
endif()
set(EMUSHIFT_PACKAGING_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(EMUSHIFT_TEST_PACKAGES ${CMAKE_BINARY_DIR}/test-packages)

add_test(NAME emushift_man_page
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_man.sh ${EMUSHIFT_MAN_PAGE})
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

# The archives' tests share their checks; a test of an archive that this
# build cannot make only says why.
set(EMUSHIFT_SKIP_STATUS 77)
function(emushift_archive_skipped name why)
  string(REPLACE "'" "" why "${why}")
  add_test(NAME ${name} COMMAND sh -c "echo '${why}'; exit ${EMUSHIFT_SKIP_STATUS}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${EMUSHIFT_SKIP_STATUS})
endfunction()
# A test program of an archive, built from the sources after name and the
# shared checks.
function(emushift_archive_test name)
  add_executable(${name} ${ARGN} ${EMUSHIFT_PACKAGING_TESTS}/archive_checks.cpp)
  target_include_directories(${name} PRIVATE ${EMUSHIFT_PACKAGING_TESTS})
  target_link_libraries(${name} PRIVATE emushift_scenario GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(${name} PRIVATE EMUSHIFT_LICENSE="${PROJECT_SOURCE_DIR}/LICENSE")
endfunction()
# Adds the test name, which runs the test program with the arguments after
# it.
function(emushift_archive_run name program)
  add_test(NAME ${name} COMMAND ${program} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# EMUSH500.ZIP unpacked and its program run in DOSBox: one test program,
# since its cases share the unpacked archive.
if(TARGET emushift_dos_tests AND TARGET emushift_zip)
  emushift_archive_test(emushift_zip_tests ${EMUSHIFT_PACKAGING_TESTS}/dos_archive_test.cpp
                        ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_runner.cpp)
  target_include_directories(emushift_zip_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/dos)
  target_compile_definitions(emushift_zip_tests PRIVATE
    EMUSHIFT_ZIP_PATH="${EMUSHIFT_ZIP}"
    EMUSHIFT_ZIP_8086=$<BOOL:$<TARGET_EXISTS:emushift_com_8086>>
    EMUSHIFT_DOS_TEXTS="${EMUSHIFT_DOS_TEXTS}"
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
    EMUSHIFT_DOSBOX_CONF="${PROJECT_SOURCE_DIR}/tests/dos/dosbox.conf"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}")
  add_dependencies(emushift_zip_tests emushift_zip scrdump_com)
  emushift_archive_run(emushift_zip_tests emushift_zip_tests)
endif()

# The FreeDOS package: its layout, LSM and texts, and its program's /? in
# DOSBox and, as a test of its own, on the FreeDOS lane. The lane is a
# command the build names: given a directory, it runs the RUN.BAT there on
# FreeDOS with that directory current and returns with status 0 once the
# batch has ended; without one, that test reports itself skipped.
set(EMUSHIFT_FREEDOS_LANE "" CACHE STRING
    "A command that runs DIR/RUN.BAT on FreeDOS, given DIR (the FreeDOS package's test runs its program there)")
if(TARGET emushift_dos_tests AND TARGET emushift_freedos)
  emushift_archive_test(emushift_freedos_package_tests
                        ${EMUSHIFT_PACKAGING_TESTS}/freedos_package_test.cpp
                        ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_runner.cpp)
  target_include_directories(emushift_freedos_package_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/dos)
  target_compile_definitions(emushift_freedos_package_tests PRIVATE
    EMUSHIFT_FREEDOS_ZIP_PATH="${EMUSHIFT_FREEDOS_ZIP}"
    EMUSHIFT_FREEDOS_8086=$<BOOL:${EMUSHIFT_FREEDOS_8086}>
    EMUSHIFT_COM_PATH="${EMUSHIFT_COM}"
    EMUSHIFT_COM_8086_PATH="${EMUSHIFT_COM_8086}"
    EMUSHIFT_VERSION="${EMUSHIFT_VERSION}"
    EMUSHIFT_RELEASE_DATE="${EMUSHIFT_RELEASE_DATE}"
    EMUSHIFT_LSM_SOURCE="${CMAKE_BINARY_DIR}/packaging/freedos/EMUSHIFT.LSM"
    EMUSHIFT_DOS_TEXTS="${EMUSHIFT_DOS_TEXTS}"
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
    EMUSHIFT_DOSBOX_CONF="${PROJECT_SOURCE_DIR}/tests/dos/dosbox.conf"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}"
    EMUSHIFT_FREEDOS_LANE="${EMUSHIFT_FREEDOS_LANE}")
  add_dependencies(emushift_freedos_package_tests emushift_freedos scrdump_com)
  emushift_archive_run(emushift_freedos_package_tests emushift_freedos_package_tests
                       --gtest_filter=-*OnFreeDos)
  if(EMUSHIFT_FREEDOS_LANE)
    emushift_archive_run(emushift_freedos_package_on_freedos emushift_freedos_package_tests
                         --gtest_filter=*OnFreeDos)
    set_tests_properties(emushift_freedos_package_on_freedos PROPERTIES TIMEOUT 900)
  else()
    emushift_archive_skipped(emushift_freedos_package_on_freedos
      "no FreeDOS lane in this build (-DEMUSHIFT_FREEDOS_LANE=COMMAND): BIN/EMUSHIFT.COM of the package ran in DOSBox only")
  endif()
elseif(TARGET emushift_dos_tests)
  emushift_archive_skipped(emushift_freedos_package_tests
                           "no FreeDOS package in this build: ${EMUSHIFT_SOURCE_WHY}")
endif()

# The Windows archive: its members and texts, and each unpacked program
# under Wine, in a prefix of its own.
if(TARGET emushift_wine_tests AND TARGET emushift_windows_zip)
  emushift_archive_test(emushift_windows_zip_tests
                        ${EMUSHIFT_PACKAGING_TESTS}/windows_archive_test.cpp
                        ${PROJECT_SOURCE_DIR}/tests/wine/wine_runner.cpp)
  target_include_directories(emushift_windows_zip_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/wine)
  target_compile_definitions(emushift_windows_zip_tests PRIVATE
    EMUSHIFT_WINDOWS_ZIP_PATH="${EMUSHIFT_WINDOWS_ZIP}"
    EMUSHIFT_WINDOWS_TEXTS="${EMUSHIFT_WINDOWS_TEXTS}"
    EMUSHIFT_EXE_X86_64="${EMUSHIFT_EXE_x86_64}"
    EMUSHIFT_EXE_I686="${EMUSHIFT_EXE_i686}"
    EMUSHIFT_SAMPLES="${PROJECT_SOURCE_DIR}/samples"
    EMUSHIFT_WINE="${EMUSHIFT_WINE}"
    EMUSHIFT_WINESERVER="${EMUSHIFT_WINESERVER}")
  add_dependencies(emushift_windows_zip_tests emushift_windows_zip)
  emushift_archive_run(emushift_windows_zip_tests emushift_windows_zip_tests)
endif()

# The release as the release target makes it, into a directory of its own,
# and its check: checksums, what it says it could not make, and the
# version in every artefact. cmake --install and cpack take turns with the
# other tests that run them.
emushift_release_command(command ${CMAKE_BINARY_DIR}/test-release ${CMAKE_BINARY_DIR}/test-release-staging
                         ${CMAKE_BINARY_DIR}/test-release.txt)
add_test(NAME emushift_release COMMAND ${command})
set_tests_properties(emushift_release PROPERTIES FIXTURES_SETUP emushift_release TIMEOUT 300)
add_test(NAME emushift_release_versions
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_release.sh ${CMAKE_BINARY_DIR}/test-release
                 ${CMAKE_BINARY_DIR}/test-release.txt ${EMUSHIFT_VERSION} ${EMUSHIFT_VERSION_SHORT}
                 ${PROJECT_SOURCE_DIR}/README.md ${EMUSHIFT_DOS_ZIP_NAME} ${EMUSHIFT_WINDOWS_ZIP_NAME}
                 ${EMUSHIFT_FREEDOS_ZIP_NAME} emushift-${EMUSHIFT_VERSION}.tar.gz)
set_tests_properties(emushift_release_versions PROPERTIES FIXTURES_REQUIRED emushift_release TIMEOUT 300)
set_tests_properties(emushift_install emushift_cpack emushift_release PROPERTIES
                     RESOURCE_LOCK emushift_install_tree)
