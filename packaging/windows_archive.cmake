# EMUW<digits>.ZIP (EMUSHIFT_WINDOWS_ZIP_NAME), the Windows release: one
# folder, emushift-<version>-windows (EMUSHIFT_WINDOWS_NAME), holding
# win64\emushift.exe (x86-64), win32\emushift.exe (i686), README.TXT,
# EMUSHIFT.TXT (the manual page as mandoc renders it) and LICENSE.TXT, the
# texts in ASCII with CR LF line ends. Included from packaging.cmake; needs
# the cross builds of platform/windows/cross_build.cmake. Sets
# EMUSHIFT_WINDOWS_ZIP, its path, and EMUSHIFT_WINDOWS_MANUAL, the text the
# manual is made from.
set(name ${EMUSHIFT_WINDOWS_ZIP_NAME})
set(EMUSHIFT_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${name})
if(NOT TARGET emushift_windows_x86_64)
  find_program(EMUSHIFT_MINGW64_CXX x86_64-w64-mingw32-g++)
  find_program(EMUSHIFT_MINGW32_CXX i686-w64-mingw32-g++)
  if(EMUSHIFT_MINGW64_CXX AND EMUSHIFT_MINGW32_CXX)
    set(why "MinGW-w64 is installed: configure with -DEMUSHIFT_WINDOWS=ON (scripts/release.sh does)")
  else()
    set(why "no MinGW-w64 (g++-mingw-w64-x86-64, g++-mingw-w64-i686) and -DEMUSHIFT_WINDOWS=ON")
  endif()
  emushift_release_skipped(${name} "this build has no Windows programs: ${why}")
  return()
endif()
if(NOT EMUSHIFT_ZIP_PROGRAM)
  emushift_release_skipped(${name} "zip (Info-ZIP) not found when configuring")
  return()
endif()
find_program(EMUSHIFT_MANDOC mandoc)
if(NOT EMUSHIFT_MANDOC)
  emushift_release_skipped(${name} "mandoc not found when configuring: it renders the manual, EMUSHIFT.TXT")
  return()
endif()

set(texts ${EMUSHIFT_TEXTS_DIR}/windows)
configure_file(${EMUSHIFT_PACKAGING_DIR}/windows/README.TXT ${texts}/README.TXT @ONLY)
set(EMUSHIFT_WINDOWS_MANUAL ${texts}/EMUSHIFT.TXT)
add_custom_command(
  OUTPUT ${EMUSHIFT_WINDOWS_MANUAL}
  COMMAND ${CMAKE_COMMAND} -DMANDOC=${EMUSHIFT_MANDOC} -DIN=${EMUSHIFT_MAN_PAGE}
          -DOUT=${EMUSHIFT_WINDOWS_MANUAL} -P ${EMUSHIFT_PACKAGING_DIR}/render_manual.cmake
  DEPENDS ${EMUSHIFT_MAN_PAGE} ${EMUSHIFT_PACKAGING_DIR}/render_manual.cmake
  COMMENT "Windows: the manual page as EMUSHIFT.TXT"
  VERBATIM)
set(stage ${CMAKE_BINARY_DIR}/windows-release)
set(top ${EMUSHIFT_WINDOWS_NAME})
set(members ${top}/win64/emushift.exe ${top}/win32/emushift.exe ${top}/README.TXT
            ${top}/EMUSHIFT.TXT ${top}/LICENSE.TXT)
add_custom_command(
  OUTPUT ${EMUSHIFT_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${EMUSHIFT_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${top}/win64 ${stage}/${top}/win32
  COMMAND ${CMAKE_COMMAND} -E copy ${EMUSHIFT_EXE_x86_64} ${stage}/${top}/win64/emushift.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${EMUSHIFT_EXE_i686} ${stage}/${top}/win32/emushift.exe
  COMMAND emushift_dostext ${texts}/README.TXT ${stage}/${top}/README.TXT
  COMMAND emushift_dostext ${EMUSHIFT_WINDOWS_MANUAL} ${stage}/${top}/EMUSHIFT.TXT
  COMMAND emushift_dostext ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/${top}/LICENSE.TXT
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
          touch -d ${EMUSHIFT_DATE_TOUCH} ${top} ${top}/win64 ${top}/win32 ${members}
  # The folders as entries of their own, as Windows's own ZIP folders have them.
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
          ${EMUSHIFT_ZIP_PROGRAM} -q -9 -X ${EMUSHIFT_WINDOWS_ZIP} ${top}/ ${top}/win64/
          ${top}/win32/ ${members}
  DEPENDS ${EMUSHIFT_EXE_x86_64} ${EMUSHIFT_EXE_i686} ${texts}/README.TXT ${EMUSHIFT_WINDOWS_MANUAL}
          ${PROJECT_SOURCE_DIR}/LICENSE emushift_dostext ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Windows: making ${name}"
  VERBATIM)
add_custom_target(emushift_windows_zip ALL DEPENDS ${EMUSHIFT_WINDOWS_ZIP})
add_dependencies(emushift_windows_zip emushift_windows_x86_64 emushift_windows_i686)
emushift_release_built(${name} ${EMUSHIFT_WINDOWS_ZIP})
