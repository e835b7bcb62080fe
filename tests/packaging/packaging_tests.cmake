# The release checks: the manual page, cmake --install, the packages cpack
# makes (and lintian's verdict on the .deb). Included from
# tests/CMakeLists.txt. The sanitizer build is no release: it has none.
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
# cpack builds the preinstall target in this build directory: one cpack at a
# time (the release test runs one too).
set_tests_properties(emushift_cpack PROPERTIES FIXTURES_SETUP emushift_packages TIMEOUT 300
                     RESOURCE_LOCK emushift_cpack)
add_test(NAME emushift_packages
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_packages.sh ${EMUSHIFT_TEST_PACKAGES}
                 ${PROJECT_SOURCE_DIR}/samples ${EMUSHIFT_VERSION})
find_program(EMUSHIFT_LINTIAN lintian)
if(NOT EMUSHIFT_LINTIAN)
  set(EMUSHIFT_LINTIAN lintian)
endif()
add_test(NAME emushift_lintian
         COMMAND sh -c "${EMUSHIFT_LINTIAN} --fail-on error --display-level '>=warning' --show-overrides ${EMUSHIFT_TEST_PACKAGES}/emushift_${EMUSHIFT_VERSION}_*.deb")
set_tests_properties(emushift_packages emushift_lintian PROPERTIES
                     FIXTURES_REQUIRED emushift_packages TIMEOUT 300)

# The DOS archive unpacked and its program run in DOSBox: one test program,
# since its cases share the unpacked archive.
# What the archive tests share (dos_package.h).
add_library(emushift_dos_package STATIC ${EMUSHIFT_PACKAGING_TESTS}/dos_package.cpp)
target_include_directories(emushift_dos_package PUBLIC ${EMUSHIFT_PACKAGING_TESTS})
target_link_libraries(emushift_dos_package PUBLIC emushift_scenario)
target_compile_options(emushift_dos_package PRIVATE ${EMUSHIFT_WARNINGS})

if(TARGET emushift_dos_tests)
  add_executable(emushift_zip_tests ${EMUSHIFT_PACKAGING_TESTS}/dos_archive_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_runner.cpp)
  target_include_directories(emushift_zip_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/dos)
  target_link_libraries(emushift_zip_tests PRIVATE emushift_dos_package GTest::gtest_main)
  target_compile_options(emushift_zip_tests PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(emushift_zip_tests PRIVATE
    EMUSHIFT_ZIP_PATH="${EMUSHIFT_ZIP}"
    EMUSHIFT_ZIP_8086=$<BOOL:$<TARGET_EXISTS:emushift_com_8086>>
    EMUSHIFT_DOS_TEXTS="${EMUSHIFT_DOS_TEXTS}"
    EMUSHIFT_LICENSE="${PROJECT_SOURCE_DIR}/LICENSE"
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
    EMUSHIFT_DOSBOX_CONF="${PROJECT_SOURCE_DIR}/tests/dos/dosbox.conf"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}")
  add_dependencies(emushift_zip_tests emushift_zip scrdump_com)
  add_test(NAME emushift_zip_tests COMMAND emushift_zip_tests)
  set_tests_properties(emushift_zip_tests PROPERTIES TIMEOUT 300)
endif()

# The FreeDOS package unpacked: its layout, names, LSM and texts, and its
# BIN\EMUSHIFT.COM /? in DOSBox.
if(TARGET emushift_freedos AND TARGET emushift_dos_tests)
  add_executable(emushift_freedos_tests ${EMUSHIFT_PACKAGING_TESTS}/freedos_package_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_runner.cpp)
  target_include_directories(emushift_freedos_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/dos)
  target_link_libraries(emushift_freedos_tests PRIVATE emushift_dos_package GTest::gtest_main)
  target_compile_options(emushift_freedos_tests PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(emushift_freedos_tests PRIVATE
    EMUSHIFT_FREEDOS_ZIP="${EMUSHIFT_FREEDOS_ZIP}"
    EMUSHIFT_FREEDOS_COM="${EMUSHIFT_FREEDOS_COM}"
    EMUSHIFT_FREEDOS_8086=$<BOOL:$<TARGET_EXISTS:emushift_com_8086>>
    EMUSHIFT_FREEDOS_TEXTS="${EMUSHIFT_TEXTS_DIR}/freedos"
    EMUSHIFT_DOS_TEXTS="${EMUSHIFT_DOS_TEXTS}"
    EMUSHIFT_LICENSE="${PROJECT_SOURCE_DIR}/LICENSE"
    EMUSHIFT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    EMUSHIFT_VERSION="${EMUSHIFT_VERSION}"
    EMUSHIFT_RELEASE_DATE="${EMUSHIFT_RELEASE_DATE}"
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
    EMUSHIFT_DOSBOX_CONF="${PROJECT_SOURCE_DIR}/tests/dos/dosbox.conf"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}")
  add_dependencies(emushift_freedos_tests emushift_freedos scrdump_com)
  add_test(NAME emushift_freedos_tests COMMAND emushift_freedos_tests)
  set_tests_properties(emushift_freedos_tests PROPERTIES TIMEOUT 300)
  # The same BIN\EMUSHIFT.COM /? on the FreeDOS kernel itself, booted in
  # QEMU as the FreeDOS lane boots it (tests/dos/lanes.cmake), from the
  # package unpacked into C:\FDOS; a skip where QEMU or the FreeDOS parts
  # are missing when it runs.
  if(EMUSHIFT_NASM)
    set(lane ${PROJECT_SOURCE_DIR}/tests/dos)
    add_executable(emushift_freedos_package_in_freedos
      ${EMUSHIFT_PACKAGING_TESTS}/freedos_package_boot_test.cpp ${lane}/freedos_lane.cpp
      ${lane}/qemu_runner.cpp ${lane}/fat_image.cpp ${lane}/dos_cases.cpp)
    target_include_directories(emushift_freedos_package_in_freedos PRIVATE ${lane})
    target_link_libraries(emushift_freedos_package_in_freedos PRIVATE emushift_dos_package
                          GTest::gtest)
    target_compile_options(emushift_freedos_package_in_freedos PRIVATE ${EMUSHIFT_WARNINGS})
    target_compile_definitions(emushift_freedos_package_in_freedos PRIVATE
      EMUSHIFT_FREEDOS_ZIP="${EMUSHIFT_FREEDOS_ZIP}"
      EMUSHIFT_FREEDOS_8086=$<BOOL:$<TARGET_EXISTS:emushift_com_8086>>
      EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}"
      EMUSHIFT_RUNHOOK_PATH="${EMUSHIFT_RUNHOOK_COM}"
      EMUSHIFT_SKIP_STATUS=${EMUSHIFT_SKIP_STATUS})
    add_dependencies(emushift_freedos_package_in_freedos emushift_freedos scrdump_com runhook_com)
    add_test(NAME emushift_freedos_package_in_freedos COMMAND emushift_freedos_package_in_freedos)
    set_tests_properties(emushift_freedos_package_in_freedos PROPERTIES TIMEOUT 300
                         SKIP_RETURN_CODE ${EMUSHIFT_SKIP_STATUS})
  else()
    emushift_skipped_test(emushift_freedos_package_in_freedos
                          "nasm not found when configuring: no RUNHOOK.COM")
  endif()
endif()

# The Windows ZIP unpacked: its folder, its programs (each the build's, for
# its machine) and texts, and each emushift.exe run under Wine on the sample,
# /I and then /O, with the Wine runner of tests/wine.
if(TARGET emushift_windows_zip)
  add_executable(emushift_windows_zip_tests ${EMUSHIFT_PACKAGING_TESTS}/windows_zip_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/wine/wine_runner.cpp)
  target_include_directories(emushift_windows_zip_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/wine)
  target_link_libraries(emushift_windows_zip_tests PRIVATE emushift_dos_package GTest::gtest_main)
  target_compile_options(emushift_windows_zip_tests PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(emushift_windows_zip_tests PRIVATE
    EMUSHIFT_WINDOWS_ZIP="${EMUSHIFT_WINDOWS_ZIP}"
    EMUSHIFT_WINDOWS_NAME="${EMUSHIFT_WINDOWS_NAME}"
    EMUSHIFT_WINDOWS_README="${EMUSHIFT_TEXTS_DIR}/windows/README.TXT"
    EMUSHIFT_WINDOWS_MANUAL="${EMUSHIFT_WINDOWS_MANUAL}"
    EMUSHIFT_LICENSE="${PROJECT_SOURCE_DIR}/LICENSE"
    EMUSHIFT_SAMPLES="${PROJECT_SOURCE_DIR}/samples"
    EMUSHIFT_EXE_X86_64="${EMUSHIFT_EXE_x86_64}"
    EMUSHIFT_EXE_I686="${EMUSHIFT_EXE_i686}"
    EMUSHIFT_WINE="${EMUSHIFT_WINE}"
    EMUSHIFT_WINESERVER="${EMUSHIFT_WINESERVER}")
  add_dependencies(emushift_windows_zip_tests emushift_windows_zip)
  add_test(NAME emushift_windows_zip_tests COMMAND emushift_windows_zip_tests)
  set_tests_properties(emushift_windows_zip_tests PROPERTIES TIMEOUT 600)
endif()

# The release as the release target makes it, into test-release/: what this
# build can make is made and in SHA256SUMS, the rest named with a reason.
set(EMUSHIFT_TEST_RELEASE ${CMAKE_BINARY_DIR}/test-release)
add_test(NAME emushift_release
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_release.sh ${EMUSHIFT_RELEASE_SCRIPT}
                 ${EMUSHIFT_RELEASE_SETTINGS} ${EMUSHIFT_TEST_RELEASE} ${EMUSHIFT_RELEASE_EXPECTED})
set_tests_properties(emushift_release PROPERTIES FIXTURES_SETUP emushift_release TIMEOUT 300
                     RESOURCE_LOCK emushift_cpack)

# One version everywhere: written once (CMakeLists.txt), and the same in the
# banner, the manual page, the DOS texts, the LSM, the packages, the README.
add_test(NAME emushift_version
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_version.sh
                 version=${EMUSHIFT_VERSION}
                 source=${PROJECT_SOURCE_DIR}
                 release=${EMUSHIFT_TEST_RELEASE}
                 program=$<TARGET_FILE:emushift>
                 man=${EMUSHIFT_MAN_PAGE}
                 dos_zip=${EMUSHIFT_DOS_ZIP_NAME}
                 windows_zip=${EMUSHIFT_WINDOWS_ZIP_NAME}
                 $<$<TARGET_EXISTS:emushift_com>:com=${EMUSHIFT_386_IMAGE}>
                 $<$<TARGET_EXISTS:emushift_com_8086>:com8086=${EMUSHIFT_8086_IMAGE}>
                 $<$<TARGET_EXISTS:emushift_windows_x86_64>:exe64=${EMUSHIFT_EXE_x86_64}>
                 $<$<TARGET_EXISTS:emushift_windows_i686>:exe32=${EMUSHIFT_EXE_i686}>)
set_tests_properties(emushift_version PROPERTIES FIXTURES_REQUIRED emushift_release TIMEOUT 120)

# One source for the switches, the statuses and the door batches
# (packaging/manual): README.md's copies say the same, and each manual the
# build writes holds them (a template that lost a part fails here).
set(built "${EMUSHIFT_MAN_PAGE}=MAN:SWITCHES,STATUSES,DOOR_I_BAT,DOOR_I_SH,DOOR_R_BAT,DOOR_R_SH")
if(TARGET emushift_zip)
  string(APPEND built "|${EMUSHIFT_DOS_TEXTS}/EMUSHIFT.DOC=TXT:SWITCHES,STATUSES,DOOR_I_BAT,DOOR_R_BAT")
endif()
if(TARGET emushift_freedos)
  string(APPEND built "|${EMUSHIFT_TEXTS_DIR}/freedos/README.TXT=TXT:DOOR_I_BAT")
endif()
if(TARGET emushift_windows_zip)
  string(APPEND built "|${EMUSHIFT_TEXTS_DIR}/windows/README.TXT=TXT:SWITCHES,STATUSES,DOOR_I_BAT")
endif()
add_test(NAME emushift_manual_parts
         COMMAND ${CMAKE_COMMAND} -DMODE=check -DREADME=${PROJECT_SOURCE_DIR}/README.md
                 "-DBUILT=${built}" -P ${PROJECT_SOURCE_DIR}/packaging/manual_parts.cmake)

# Every synopsis (README.md's, EMUSHIFT.DOC's, the manual page's) lists the
# switches of the switch table, no more and no fewer.
set(texts "")
if(TARGET emushift_zip)
  set(texts "${EMUSHIFT_DOS_TEXTS}/EMUSHIFT.DOC")
endif()
add_test(NAME emushift_synopsis
         COMMAND ${CMAKE_COMMAND} -DSWITCHES=${PROJECT_SOURCE_DIR}/packaging/manual/switches.txt
                 -DREADME=${PROJECT_SOURCE_DIR}/README.md "-DTEXTS=${texts}"
                 -DMAN=${EMUSHIFT_MAN_PAGE} -P ${EMUSHIFT_PACKAGING_TESTS}/check_synopsis.cmake)

# Every size docs/release.md states, measured in the release above, within
# the 10% the document gives.
add_test(NAME emushift_doc_sizes
         COMMAND sh ${EMUSHIFT_PACKAGING_TESTS}/check_doc_sizes.sh ${PROJECT_SOURCE_DIR}/docs/release.md
                 ${EMUSHIFT_TEST_RELEASE} ${EMUSHIFT_VERSION})
set_tests_properties(emushift_doc_sizes PROPERTIES FIXTURES_REQUIRED emushift_release TIMEOUT 120
                     SKIP_RETURN_CODE 77)

# README.md's and docs/'s relative links and pictures lead somewhere.
add_test(NAME emushift_doc_links
         COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -P ${EMUSHIFT_PACKAGING_TESTS}/check_links.cmake)
