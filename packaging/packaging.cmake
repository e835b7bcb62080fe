# What ships: the install rules (the Linux program, its manual page, the
# README and licence, the DOS programs that were built), the CPack packages
# made from them, a .deb and a .tar.gz, the release archives (DOS, Windows,
# FreeDOS), the source archive, and the release target that gathers them.
# The test-only programs (emushift-8086, the host build of the 8086
# variant's banner; the test platform's programs; SCRDUMP.COM) have no
# install rule. Included from CMakeLists.txt after every program target.
include(GNUInstallDirs)

set(EMUSHIFT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${EMUSHIFT_PACKAGING_DIR}/version.cmake)
set(EMUSHIFT_MAINTAINER "EMUSHIFT developers <emushift@example.org>"
    CACHE STRING "The Maintainer field of the Debian package and its changelog, and of the FreeDOS package")
set(EMUSHIFT_SITE "https://www.example.org/emushift/"
    CACHE STRING "The project's site, the Primary-site of the FreeDOS package")

# The manual page with the version in its footer (.Os), as it is installed
# and rendered for the Windows archive; the source page leaves it out, so
# that man -l shows it from the source tree as well.
set(EMUSHIFT_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/emushift.1)
file(READ ${EMUSHIFT_PACKAGING_DIR}/emushift.1 page)
string(REGEX REPLACE "\n\.Os\n" "\n.Os EMUSHIFT ${EMUSHIFT_VERSION}\n" versioned "${page}")
if(versioned STREQUAL page)
  message(FATAL_ERROR "packaging/emushift.1 has no .Os line to give the version")
endif()
file(WRITE ${EMUSHIFT_MAN_PAGE}.new "${versioned}")
configure_file(${EMUSHIFT_MAN_PAGE}.new ${EMUSHIFT_MAN_PAGE} COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${EMUSHIFT_PACKAGING_DIR}/emushift.1)

# Stripped whether or not --strip was given, of the compiler's notes too
# (as dh_strip does): the symbols and notes are half the file.
install(TARGETS emushift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/emushift\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${EMUSHIFT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian copyright file: LICENSE in the machine-readable format, each
# line indented and a blank line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
set(EMUSHIFT_LICENSE_TEXT " ${license}")
configure_file(${EMUSHIFT_PACKAGING_DIR}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${EMUSHIFT_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The DOS programs are data to a Linux system: copied to a DOS machine or
# an emulator's drive, never run here.
set(EMUSHIFT_DOS_SHARE ${CMAKE_INSTALL_DATADIR}/emushift/dos)
if(TARGET emushift_com)
  install(FILES ${EMUSHIFT_COM} DESTINATION ${EMUSHIFT_DOS_SHARE})
endif()
if(TARGET emushift_com_8086)
  install(FILES ${EMUSHIFT_COM_8086} DESTINATION ${EMUSHIFT_DOS_SHARE}/8086)
endif()
include(${EMUSHIFT_PACKAGING_DIR}/archives.cmake)
include(${EMUSHIFT_PACKAGING_DIR}/dos_archive.cmake)
include(${EMUSHIFT_PACKAGING_DIR}/source_archive.cmake)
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
set(CPACK_EMUSHIFT_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(CPACK_EMUSHIFT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_EMUSHIFT_MANDIR ${CMAKE_INSTALL_MANDIR})
include(CPack)
include(${EMUSHIFT_PACKAGING_DIR}/release.cmake)
