# EMUW500.ZIP, the Windows release archive: both emushift.exe programs,
# WIN64\EMUSHIFT.EXE (x86-64) and WIN32\EMUSHIFT.EXE (i686), the manual page
# as the text EMUSHIFT.TXT, LICENSE.TXT and README.TXT with the cmd.exe door
# batch; the texts plain ASCII with CR LF line ends, which every Windows
# editor shows as they are. Included from packaging.cmake after the Windows
# cross builds. Sets EMUSHIFT_WINDOWS_ZIP to the archive's path and
# EMUSHIFT_WINDOWS_TEXTS to the directory of the texts it is made from.
set(name ${EMUSHIFT_WINDOWS_ZIP_NAME})
if(NOT TARGET emushift_windows_x86_64)
  find_program(EMUSHIFT_MINGW64 x86_64-w64-mingw32-g++)
  find_program(EMUSHIFT_MINGW32 i686-w64-mingw32-g++)
  if(NOT EMUSHIFT_MINGW64 OR NOT EMUSHIFT_MINGW32)
    emushift_release_missing(${name} "MinGW-w64 not found (x86_64-w64-mingw32-g++, i686-w64-mingw32-g++)")
  else()
    emushift_release_missing(${name} "the Windows programs are off in this build (-DEMUSHIFT_WINDOWS=ON builds them)")
  endif()
  return()
endif()
find_program(EMUSHIFT_MANDOC mandoc)
if(NOT EMUSHIFT_MANDOC)
  message(WARNING "mandoc not found: ${name} is not made")
  emushift_release_missing(${name} "mandoc not found (it renders the manual)")
  return()
endif()

set(EMUSHIFT_WINDOWS_TEXTS ${CMAKE_BINARY_DIR}/packaging/windows)
set(dir ${EMUSHIFT_WINDOWS_TEXTS})
add_custom_command(
  OUTPUT ${dir}/EMUSHIFT.TXT
  COMMAND ${CMAKE_COMMAND} -DMANDOC=${EMUSHIFT_MANDOC} -DIN=${EMUSHIFT_MAN_PAGE}
          -DOUT=${dir}/EMUSHIFT.TXT -P ${EMUSHIFT_PACKAGING_DIR}/render_manual.cmake
  DEPENDS ${EMUSHIFT_MAN_PAGE} ${EMUSHIFT_PACKAGING_DIR}/render_manual.cmake
  COMMENT "Windows: the manual as text"
  VERBATIM)
emushift_release_text(${EMUSHIFT_PACKAGING_DIR}/windows/README.TXT ${dir}/README.TXT)

set(EMUSHIFT_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${name})
emushift_archive(ZIP ${EMUSHIFT_WINDOWS_ZIP} TARGET emushift_windows_zip
                 COMMENT "Windows: making ${name}"
                 TEXTS EMUSHIFT.TXT=${dir}/EMUSHIFT.TXT README.TXT=${dir}/README.TXT
                       LICENSE.TXT=${PROJECT_SOURCE_DIR}/LICENSE
                 FILES WIN64/EMUSHIFT.EXE=${EMUSHIFT_EXE_x86_64}
                       WIN32/EMUSHIFT.EXE=${EMUSHIFT_EXE_i686}
                 DEPENDS emushift_windows_x86_64 emushift_windows_i686)
