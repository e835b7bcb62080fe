# What ships: the install rules (the Linux program, its manual page, the
# README and licence, the DOS programs that were built) and the CPack
# packages made from them, a .deb and a .tar.gz; the archives the build
# makes (the DOS archive, the FreeDOS package, the Windows ZIP); and the
# release target, which gathers them all with the source archive into
# release/ with their SHA256SUMS. The test-only programs (emushift-8086,
# the host build of the 8086 variant's banner; the test platform's programs;
# SCRDUMP.COM) have no install rule. Included from CMakeLists.txt after
# every program target.
include(GNUInstallDirs)

set(EMUSHIFT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${EMUSHIFT_PACKAGING_DIR}/version.cmake)
set(EMUSHIFT_MAINTAINER "EMUSHIFT developers <emushift@example.org>"
    CACHE STRING "The Maintainer field of the Debian package and its changelog")
set(EMUSHIFT_PRIMARY_SITE "https://example.org/emushift/"
    CACHE STRING "Where the release is published: the Primary-site of the FreeDOS LSM")
find_program(EMUSHIFT_ZIP_PROGRAM zip)
# The source archive and the FreeDOS package's SOURCES.ZIP are git archive of
# HEAD: they need the source tree to be a git checkout of its own (not, say,
# an unpacked source archive).
find_package(Git QUIET)
set(EMUSHIFT_GIT_CHECKOUT OFF)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE toplevel
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  get_filename_component(here ${PROJECT_SOURCE_DIR} REALPATH)
  if(toplevel)
    get_filename_component(toplevel ${toplevel} REALPATH)
    if(toplevel STREQUAL here)
      set(EMUSHIFT_GIT_CHECKOUT ON)
    endif()
  endif()
endif()

# ---- The release's artefacts ------------------------------------------------
# The release target (at the end) gathers what the build made and says of
# the rest why it is not there: each archive rule below names its artefact
# with one of these two.
set_property(GLOBAL PROPERTY EMUSHIFT_RELEASE_RECORDS "")
# The build makes name at path.
function(emushift_release_built name path)
  set_property(GLOBAL APPEND_STRING PROPERTY EMUSHIFT_RELEASE_RECORDS
               "release_built([==[${name}]==] [==[${path}]==])\n")
  set_property(GLOBAL APPEND PROPERTY EMUSHIFT_RELEASE_BUILT ${name})
endfunction()
# This build cannot make name, for the reason why.
function(emushift_release_skipped name why)
  set_property(GLOBAL APPEND_STRING PROPERTY EMUSHIFT_RELEASE_RECORDS
               "release_skipped([==[${name}]==] [==[${why}]==])\n")
endfunction()

# dostext: a UTF-8 text as a DOS text (code page 437, CR LF), for every
# archive's texts; a host tool, built whatever the build makes.
add_executable(emushift_dostext ${EMUSHIFT_PACKAGING_DIR}/dostext.cpp
               ${PROJECT_SOURCE_DIR}/platform/hosted/cp437.cpp)
target_include_directories(emushift_dostext PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(emushift_dostext PRIVATE ${EMUSHIFT_WARNINGS})

# The texts with the version in them are templates: the build writes each
# into packaging/ of the build directory with the version and the date put
# in (their @VARIABLES@), and the archives take them from there.
set(EMUSHIFT_TEXTS_DIR ${CMAKE_BINARY_DIR}/packaging)

# Stripped whether or not --strip was given, of the compiler's notes too
# (as dh_strip does): the symbols and notes are half the file.
install(TARGETS emushift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/emushift\" COMMAND_ERROR_IS_FATAL ANY)")
# The switches, statuses and door batches every manual shares, from
# packaging/manual: the variables the templates below take.
include(${EMUSHIFT_PACKAGING_DIR}/manual_parts.cmake)
set(EMUSHIFT_MAN_PAGE ${EMUSHIFT_TEXTS_DIR}/emushift.1)
configure_file(${EMUSHIFT_PACKAGING_DIR}/emushift.1.in ${EMUSHIFT_MAN_PAGE} @ONLY)
install(FILES ${EMUSHIFT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian copyright file: LICENSE in the machine-readable format, each
# line indented and a blank line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
set(EMUSHIFT_LICENSE_TEXT " ${license}")
configure_file(${EMUSHIFT_PACKAGING_DIR}/copyright.in ${EMUSHIFT_TEXTS_DIR}/copyright @ONLY)
configure_file(${EMUSHIFT_PACKAGING_DIR}/changelog.in ${EMUSHIFT_TEXTS_DIR}/changelog @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${EMUSHIFT_TEXTS_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's links lead into docs/: its pages and pictures go with it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

# The DOS programs are data to a Linux system: copied to a DOS machine or
# an emulator's drive, never run here.
set(EMUSHIFT_DOS_SHARE ${CMAKE_INSTALL_DATADIR}/emushift/dos)
if(TARGET emushift_com)
  install(FILES ${EMUSHIFT_COM} DESTINATION ${EMUSHIFT_DOS_SHARE})
endif()
if(TARGET emushift_com_8086)
  install(FILES ${EMUSHIFT_COM_8086} DESTINATION ${EMUSHIFT_DOS_SHARE}/8086)
endif()
include(${EMUSHIFT_PACKAGING_DIR}/dos_archive.cmake)
include(${EMUSHIFT_PACKAGING_DIR}/freedos_package.cmake)
include(${EMUSHIFT_PACKAGING_DIR}/windows_archive.cmake)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# ---- CPack ------------------------------------------------------------------
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME emushift)
set(CPACK_PACKAGE_VERSION ${EMUSHIFT_VERSION})
set(CPACK_PACKAGE_VENDOR "the EMUSHIFT developers")
set(CPACK_PACKAGE_CONTACT ${EMUSHIFT_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drop-file emulation converter for RemoteAccess BBS doors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${EMUSHIFT_MAINTAINER})
# Linked statically: nothing to depend on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# CPack puts the summary above this as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "EMUSHIFT rewrites the DORINFO1.DEF drop file that a RemoteAccess bulletin
board writes before it starts a door, for doors that know only the older
emulation codes: /I lowers AVATAR and ANSI/AVATAR to ASCII/TTY and ANSI
and keeps a save file, /O puts the code back after the door, /R and /R- add
and remove the error-free marker as EXITINFO.BBS says, /D shows the file.
Batch files test its exit status.
.
The package holds the Linux program and, under /usr/share/emushift/dos,
the MS-DOS program EMUSHIFT.COM to copy to a DOS machine or emulator.")

# The Debian layout asks for a compressed manual page and changelog and for
# the licence in the copyright file alone; the tarball keeps the plain install.
set(CPACK_PRE_BUILD_SCRIPTS ${EMUSHIFT_PACKAGING_DIR}/debian_layout.cmake)
set(CPACK_EMUSHIFT_CHANGELOG ${EMUSHIFT_TEXTS_DIR}/changelog)
set(CPACK_EMUSHIFT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_EMUSHIFT_MANDIR ${CMAKE_INSTALL_MANDIR})
include(CPack)

include(${EMUSHIFT_PACKAGING_DIR}/release_rules.cmake)
include(${EMUSHIFT_PACKAGING_DIR}/programs.cmake)
