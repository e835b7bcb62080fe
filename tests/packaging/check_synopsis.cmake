# cmake -DSWITCHES=packaging/manual/switches.txt -DREADME=README.md
#       [-DTEXTS=file|file...] [-DMAN=emushift.1] -P check_synopsis.cmake
# The synopsis lists the switches of the switch table, no more and no fewer:
# README.md's and each plain text's ("EMUSHIFT [/I|/O|...]" on a line of its
# own) and the manual page's (its SYNOPSIS's ".Op Cm /I | /IO | ..." line).
# The usage screen is no synopsis of this kind: it lists /? alone.
cmake_minimum_required(VERSION 3.16)
if(NOT SWITCHES OR NOT README)
  message(FATAL_ERROR "usage: cmake -DSWITCHES=switches.txt -DREADME=README.md "
          "[-DTEXTS=file|file] [-DMAN=page] -P check_synopsis.cmake")
endif()

# The table's switches, each term split at ", " (a row may name two).
file(STRINGS ${SWITCHES} rows)
set(table)
foreach(row IN LISTS rows)
  if(row MATCHES "^#" OR row STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "\t.*" "" term "${row}")
  string(REPLACE ", " ";" terms "${term}")
  list(APPEND table ${terms})
endforeach()
list(SORT table)
string(REPLACE ";" " " table_text "${table}")

set(problems "")
# Compares the switches a synopsis in file lists (a list, in any order) with
# the table's.
function(compare file listed)
  list(SORT listed)
  string(REPLACE ";" " " listed_text "${listed}")
  if(NOT listed_text STREQUAL table_text)
    set(problems "${problems}${file}: the synopsis lists ${listed_text}; the switch table ${table_text}\n"
        PARENT_SCOPE)
  endif()
endfunction()

# A plain synopsis: the one line "EMUSHIFT [...]", its switches between "|".
function(check_plain file)
  file(STRINGS ${file} lines REGEX "^ *EMUSHIFT \\[[^]]*\\] *$")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    set(problems "${problems}${file}: ${count} synopsis lines (EMUSHIFT [...]), not one\n"
        PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "^ *EMUSHIFT \\[([^]]*)\\] *$" "\\1" inside "${lines}")
  string(REPLACE "|" ";" listed "${inside}")
  compare(${file} "${listed}")
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

check_plain(${README})
string(REPLACE "|" ";" TEXTS "${TEXTS}")
foreach(text IN LISTS TEXTS)
  check_plain(${text})
endforeach()

if(MAN)
  file(READ ${MAN} page)
  if(NOT page MATCHES "\n\\.Sh SYNOPSIS\n[^\n]*\n\\.Op Cm ([^\n]*)\n")
    string(APPEND problems "${MAN}: no .Op Cm line after .Sh SYNOPSIS and its .Nm\n")
  else()
    string(REPLACE " | " ";" listed "${CMAKE_MATCH_1}")
    compare(${MAN} "${listed}")
  endif()
endif()

if(problems)
  message(FATAL_ERROR "${problems}the switch table's one source is packaging/manual/switches.txt")
endif()
message(STATUS "ok: every synopsis lists the switch table's switches: ${table_text}")
