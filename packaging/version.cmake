# What the release takes from the version and the date of the top
# CMakeLists.txt (project(... VERSION) and EMUSHIFT_RELEASE_DATE), in the
# forms each artefact writes them; and the check that the banner texts of
# emuconf.h, which the DOS compilers read as they are, carry the same major
# version. Included from packaging.cmake. For version 1.2.3 released on
# 2031-01-02:
#   EMUSHIFT_VERSION          1.2.3 (the .deb, the tarballs, the LSM, the texts)
#   EMUSHIFT_DOS_ZIP_NAME     EMUSH123.ZIP, the BBS archive (an 8.3 name)
#   EMUSHIFT_WINDOWS_ZIP_NAME EMUW123.ZIP, the Windows ZIP (an 8.3 name, as a
#                             file area wants it)
#   EMUSHIFT_WINDOWS_NAME     emushift-1.2.3-windows (the Windows ZIP's folder)
#   EMUSHIFT_SOURCE_NAME      emushift-1.2.3 (the source tarball and its folder)
#   EMUSHIFT_DATE_MDOC        January 2, 2031 (the manual page's .Dd)
#   EMUSHIFT_DATE_RFC2822     Thu, 02 Jan 2031 12:00:00 +0000 (the Debian changelog)
#   EMUSHIFT_DATE_TOUCH       2031-01-02T12:00:00 (every archive member's time, UTC)
set(EMUSHIFT_VERSION ${PROJECT_VERSION})
if(NOT EMUSHIFT_VERSION MATCHES "^([0-9]+)[.]([0-9]+)[.]([0-9]+)$")
  message(FATAL_ERROR "the version \"${EMUSHIFT_VERSION}\" is not MAJOR.MINOR.PATCH")
endif()
set(EMUSHIFT_VERSION_MAJOR ${CMAKE_MATCH_1})
set(EMUSHIFT_VERSION_MINOR ${CMAKE_MATCH_2})
set(EMUSHIFT_VERSION_PATCH ${CMAKE_MATCH_3})

# EMUSH and the version's digits: EMUSH123 for 1.2.3, a DOS name of at most
# eight characters.
set(stem EMUSH${EMUSHIFT_VERSION_MAJOR}${EMUSHIFT_VERSION_MINOR}${EMUSHIFT_VERSION_PATCH})
string(LENGTH ${stem} length)
if(length GREATER 8)
  message(FATAL_ERROR "the DOS archive's name ${stem}.ZIP is longer than 8.3")
endif()
set(EMUSHIFT_DOS_ZIP_NAME ${stem}.ZIP)
# EMUW and the same digits, one letter shorter.
set(EMUSHIFT_WINDOWS_ZIP_NAME EMUW${EMUSHIFT_VERSION_MAJOR}${EMUSHIFT_VERSION_MINOR}${EMUSHIFT_VERSION_PATCH}.ZIP)
set(EMUSHIFT_WINDOWS_NAME emushift-${EMUSHIFT_VERSION}-windows)
set(EMUSHIFT_SOURCE_NAME emushift-${EMUSHIFT_VERSION})

# The banner shows the major version alone (" 1 (DOS 386)" for 1.2.3); its texts stay
# in emuconf.h, byte for byte as the programs print them, and must agree.
file(READ ${PROJECT_SOURCE_DIR}/emuconf.h emuconf)
foreach(variant "386;386" "8086;808X")
  list(GET variant 0 macro)
  list(GET variant 1 cpu)
  set(want " ${EMUSHIFT_VERSION_MAJOR} (DOS ${cpu})")
  if(NOT emuconf MATCHES "#define EMU_VERSION_TEXT_${macro} \"([^\"]*)\"")
    message(FATAL_ERROR "emuconf.h defines no EMU_VERSION_TEXT_${macro}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL want)
    message(FATAL_ERROR "emuconf.h: EMU_VERSION_TEXT_${macro} is \"${CMAKE_MATCH_1}\", but version "
                        "${EMUSHIFT_VERSION} (CMakeLists.txt) gives \"${want}\"")
  endif()
endforeach()

# The date, YYYY-MM-DD, as the manual page and the changelog write it; the
# weekday by Zeller's congruence.
if(NOT EMUSHIFT_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "EMUSHIFT_RELEASE_DATE \"${EMUSHIFT_RELEASE_DATE}\" is not YYYY-MM-DD")
endif()
set(year ${CMAKE_MATCH_1})
math(EXPR month "1${CMAKE_MATCH_2} - 100")
math(EXPR day "1${CMAKE_MATCH_3} - 100")
set(months January February March April May June July August September October November
    December)
if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
  message(FATAL_ERROR "EMUSHIFT_RELEASE_DATE \"${EMUSHIFT_RELEASE_DATE}\" is no date")
endif()
math(EXPR index "${month} - 1")
list(GET months ${index} month_name)
string(SUBSTRING ${month_name} 0 3 month_abbr)
set(m ${month})
set(y ${year})
if(m LESS 3)
  math(EXPR m "${m} + 12")
  math(EXPR y "${y} - 1")
endif()
# 0 is Saturday.
math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
set(weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET weekdays ${weekday} weekday_abbr)
set(EMUSHIFT_DATE_MDOC "${month_name} ${day}, ${year}")
set(dd ${day})
if(day LESS 10)
  set(dd 0${day})
endif()
set(EMUSHIFT_DATE_RFC2822 "${weekday_abbr}, ${dd} ${month_abbr} ${year} 12:00:00 +0000")
set(EMUSHIFT_DATE_TOUCH ${EMUSHIFT_RELEASE_DATE}T12:00:00)
