# The forms of the version (project() in the top CMakeLists.txt) that the
# release files use, and the check that the banner in emuconf.h agrees with
# it. Included from packaging.cmake before anything that names the version.
#   EMUSHIFT_VERSION        5.0.0, the packages' version
#   EMUSHIFT_VERSION_MAJOR  5, the banner's version text
#   EMUSHIFT_VERSION_SHORT  5.0 (5.0.1 when there is a patch level), the
#                           DOS texts' title
#   EMUSHIFT_VERSION_DIGITS 500, in the 8.3 archive names
#   EMUSHIFT_RELEASE_DATE   the release's date: the archives' member times
#                           and the FreeDOS package's Entered-date
set(EMUSHIFT_VERSION ${PROJECT_VERSION})
set(EMUSHIFT_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(EMUSHIFT_VERSION_SHORT ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
if(NOT PROJECT_VERSION_PATCH EQUAL 0)
  string(APPEND EMUSHIFT_VERSION_SHORT .${PROJECT_VERSION_PATCH})
endif()
set(EMUSHIFT_VERSION_DIGITS ${PROJECT_VERSION_MAJOR}${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH})
set(EMUSHIFT_RELEASE_DATE 2026-12-20)

# The release archives' names: 8.3, as a BBS file area and DOS want them.
set(EMUSHIFT_DOS_ZIP_NAME EMUSH${EMUSHIFT_VERSION_DIGITS}.ZIP)
set(EMUSHIFT_WINDOWS_ZIP_NAME EMUW${EMUSHIFT_VERSION_DIGITS}.ZIP)
string(LENGTH "EMUSH${EMUSHIFT_VERSION_DIGITS}" length)
if(length GREATER 8)
  message(FATAL_ERROR "Version ${EMUSHIFT_VERSION}: EMUSH${EMUSHIFT_VERSION_DIGITS} is no DOS file "
                      "name; give packaging/version.cmake another rule for the archive names")
endif()
# The FreeDOS package is named as its program: FreeDOS's tools find
# APPINFO\EMUSHIFT.LSM by the package's name.
set(EMUSHIFT_FREEDOS_ZIP_NAME EMUSHIFT.ZIP)

# The banner's version texts stay in emuconf.h, where every compiler of the
# program reads them; here they are held to the version.
file(READ ${PROJECT_SOURCE_DIR}/emuconf.h emuconf)
foreach(variant "386;386" "8086;808X")
  list(GET variant 0 name)
  list(GET variant 1 cpu)
  set(want " ${EMUSHIFT_VERSION_MAJOR} (DOS ${cpu})")
  if(NOT emuconf MATCHES "#define EMU_VERSION_TEXT_${name} \"([^\"]*)\"")
    message(FATAL_ERROR "emuconf.h defines no EMU_VERSION_TEXT_${name}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL want)
    message(FATAL_ERROR "emuconf.h: EMU_VERSION_TEXT_${name} is \"${CMAKE_MATCH_1}\", but version "
                        "${EMUSHIFT_VERSION} gives \"${want}\"")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/emuconf.h)
