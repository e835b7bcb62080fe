# The parts every manual shares, written from one source: the switch table
# (manual/switches.txt), the status table (manual/statuses.txt) and the door
# batches (manual/door-*.bat, manual/door-*.sh). Included from packaging.cmake,
# it sets the variables the manuals' templates take (@EMUSHIFT_MAN_*@ for the
# manual page, @EMUSHIFT_TXT_*@ for the plain texts). Run as a script, it
# checks (MODE=check) or rewrites (MODE=write) README.md's copies, the blocks
# between <!-- part NAME --> and <!-- /part -->:
#   cmake -DMODE=check -DREADME=README.md -P packaging/manual_parts.cmake
# and with BUILT=file|file... (MODE=check) that each built text holds the
# parts its template names.
set(EMUSHIFT_MANUAL_DIR ${CMAKE_CURRENT_LIST_DIR}/manual)
# A semicolon in the texts would split CMake's lists: it travels as \x01.
string(ASCII 1 emushift_semicolon)

# The rows of a table file (comments and blank lines left out), each as
# "term<TAB>text" with its semicolons as \x01, into out.
function(emushift_manual_rows file out)
  file(READ ${file} text)
  string(REPLACE ";" "${emushift_semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(rows)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    list(APPEND rows "${line}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Reads file whole with its semicolons as \x01.
function(emushift_manual_read file out)
  file(READ ${file} text)
  string(REPLACE ";" "${emushift_semicolon}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# `...` in a plain text: quoted where it holds a blank or a comma, else bare.
function(emushift_plain text out)
  string(REGEX MATCHALL "`[^`]*`" codes "${text}")
  foreach(code IN LISTS codes)
    string(REGEX REPLACE "^`(.*)`$" "\\1" bare "${code}")
    if(bare MATCHES "[ ,]")
      set(bare "\"${bare}\"")
    endif()
    string(REPLACE "${code}" "${bare}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# text wrapped to width columns, the first line opened by lead, each line
# after it indented by indent blanks.
function(emushift_wrap text lead indent width out)
  string(REPEAT " " ${indent} pad)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "${lead}")
  set(empty ON)
  foreach(word IN LISTS words)
    if(word STREQUAL "")
      continue()
    endif()
    string(LENGTH "${line} ${word}" length)
    if(empty)
      set(line "${line}${word}")
      set(empty OFF)
    elseif(length GREATER width)
      string(APPEND result "${line}\n")
      set(line "${pad}${word}")
    else()
      set(line "${line} ${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}\n" PARENT_SCOPE)
endfunction()

# The table in file as plain text: the term at column 4, its text from
# column 4 + column, wrapped to 78 columns.
function(emushift_text_table file column out)
  emushift_manual_rows(${file} rows)
  set(result "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "\t.*" "" term "${row}")
    string(REGEX REPLACE "^[^\t]*\t" "" text "${row}")
    emushift_plain("${text}" text)
    math(EXPR indent "3 + ${column}")
    string(LENGTH "${term}" length)
    math(EXPR gap "${column} - ${length}")
    if(gap LESS 1)
      set(gap 1)
    endif()
    string(REPEAT " " ${gap} gap)
    emushift_wrap("${text}" "   ${term}${gap}" ${indent} 78 lines)
    string(APPEND result "${lines}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The table in file as an mdoc tag list; terms given as switches (Cm) when
# switches is set.
function(emushift_mdoc_table file width switches out)
  emushift_manual_rows(${file} rows)
  set(result ".Bl -tag -width ${width}\n")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "\t.*" "" term "${row}")
    string(REGEX REPLACE "^[^\t]*\t" "" text "${row}")
    emushift_plain("${text}" text)
    string(REPLACE "\\" "\\e" text "${text}")
    # mdoc wants each sentence on a line of its own.
    string(REGEX REPLACE "([.?!]) " "\\1\n" text "${text}")
    if(switches)
      string(REPLACE ", " " , Cm " term "Cm ${term}")
    endif()
    string(APPEND result ".It ${term}\n${text}\n")
  endforeach()
  set(${out} "${result}.El\n" PARENT_SCOPE)
endfunction()

# The table in file as a Markdown table with the two headings.
function(emushift_md_table file head1 head2 switches out)
  emushift_manual_rows(${file} rows)
  set(result "| ${head1} | ${head2} |\n|---|---|\n")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "\t.*" "" term "${row}")
    string(REGEX REPLACE "^[^\t]*\t" "" text "${row}")
    if(switches)
      string(REPLACE ", " "`, `" term "`${term}`")
    endif()
    string(APPEND result "| ${term} | ${text} |\n")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The batch in file indented by indent blanks (plain text).
function(emushift_text_batch file indent out)
  emushift_manual_read(${file} text)
  string(REPEAT " " ${indent} pad)
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" "\n${pad}" text "${text}")
  set(${out} "${pad}${text}\n" PARENT_SCOPE)
endfunction()

# The batch in file as an mdoc literal display.
function(emushift_mdoc_batch file out)
  emushift_manual_read(${file} text)
  string(REPLACE "\\" "\\e" text "${text}")
  # A line that begins with a dot or an apostrophe would be a request.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".Bd -literal -offset indent\n${text}.Ed\n" PARENT_SCOPE)
endfunction()

# The batch in file as a fenced Markdown block of language lang.
function(emushift_md_batch file lang out)
  emushift_manual_read(${file} text)
  set(${out} "```${lang}\n${text}```\n" PARENT_SCOPE)
endfunction()

# Each part by name, in every form: EMUSHIFT_MAN_<NAME>, EMUSHIFT_TXT_<NAME>,
# EMUSHIFT_MD_<NAME> (the names: SWITCHES, STATUSES, DOOR_I_BAT, DOOR_R_BAT,
# DOOR_I_SH, DOOR_R_SH), with their semicolons back.
macro(emushift_manual_parts)
  set(emushift_parts SWITCHES STATUSES)
  emushift_mdoc_table(${EMUSHIFT_MANUAL_DIR}/switches.txt Ds ON EMUSHIFT_MAN_SWITCHES)
  emushift_mdoc_table(${EMUSHIFT_MANUAL_DIR}/statuses.txt 4n OFF EMUSHIFT_MAN_STATUSES)
  emushift_text_table(${EMUSHIFT_MANUAL_DIR}/switches.txt 8 EMUSHIFT_TXT_SWITCHES)
  emushift_text_table(${EMUSHIFT_MANUAL_DIR}/statuses.txt 6 EMUSHIFT_TXT_STATUSES)
  emushift_md_table(${EMUSHIFT_MANUAL_DIR}/switches.txt Switch "What it does" ON
                    EMUSHIFT_MD_SWITCHES)
  emushift_md_table(${EMUSHIFT_MANUAL_DIR}/statuses.txt Status Meaning OFF EMUSHIFT_MD_STATUSES)
  foreach(door I R)
    string(TOLOWER ${door} lower)
    foreach(kind BAT SH)
      string(TOLOWER ${kind} ext)
      set(file ${EMUSHIFT_MANUAL_DIR}/door-${lower}.${ext})
      emushift_mdoc_batch(${file} EMUSHIFT_MAN_DOOR_${door}_${kind})
      emushift_text_batch(${file} 3 EMUSHIFT_TXT_DOOR_${door}_${kind})
      if(kind STREQUAL BAT)
        emushift_md_batch(${file} bat EMUSHIFT_MD_DOOR_${door}_${kind})
      else()
        emushift_md_batch(${file} sh EMUSHIFT_MD_DOOR_${door}_${kind})
      endif()
      list(APPEND emushift_parts DOOR_${door}_${kind})
    endforeach()
  endforeach()
  # A template holds a part on a line of its own: the manual page's and the
  # plain texts' parts lose their last line end (README.md's blocks keep it).
  foreach(part IN LISTS emushift_parts)
    foreach(form MAN TXT MD)
      string(REPLACE "${emushift_semicolon}" ";" EMUSHIFT_${form}_${part}
                     "${EMUSHIFT_${form}_${part}}")
      if(NOT form STREQUAL MD)
        string(REGEX REPLACE "\n$" "" EMUSHIFT_${form}_${part} "${EMUSHIFT_${form}_${part}}")
      endif()
    endforeach()
  endforeach()
endmacro()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  # Included: the manuals' templates take the parts; a change to a part
  # configures again.
  emushift_manual_parts()
  file(GLOB parts ${EMUSHIFT_MANUAL_DIR}/*)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${parts})
  return()
endif()

# ---- As a script: README.md's copies, and the built texts -----------------------
emushift_manual_parts()
set(problems "")
if(README)
  file(READ ${README} readme)
  set(rewritten "${readme}")
  string(REGEX MATCHALL "<!-- part [A-Z_]+ -->" marks "${readme}")
  if(NOT marks)
    string(APPEND problems "${README} holds no <!-- part NAME --> block\n")
  endif()
  foreach(mark IN LISTS marks)
    string(REGEX REPLACE "<!-- part ([A-Z_]+) -->" "\\1" part "${mark}")
    if(NOT DEFINED EMUSHIFT_MD_${part})
      string(APPEND problems "${README}: no part is named ${part}\n")
      continue()
    endif()
    string(FIND "${rewritten}" "${mark}\n" start)
    string(FIND "${rewritten}" "<!-- /part -->" end)
    if(start LESS 0 OR end LESS start)
      string(APPEND problems "${README}: ${mark} has no <!-- /part --> after it\n")
      continue()
    endif()
    string(LENGTH "${mark}\n" length)
    math(EXPR from "${start} + ${length}")
    math(EXPR count "${end} - ${from}")
    string(SUBSTRING "${rewritten}" ${from} ${count} held)
    if(NOT held STREQUAL EMUSHIFT_MD_${part})
      string(APPEND problems "${README}: the part ${part} is not as packaging/manual has it\n")
    endif()
    # Rewritten with the mark spent, so that the next FIND finds the next one.
    string(SUBSTRING "${rewritten}" 0 ${start} before)
    string(SUBSTRING "${rewritten}" ${end} -1 after)
    string(REPLACE "<!-- part" "<!-- done" mark "${mark}")
    string(REGEX REPLACE "^<!-- /part -->" "<!-- /done -->" after "${after}")
    set(rewritten "${before}${mark}\n${EMUSHIFT_MD_${part}}${after}")
  endforeach()
  if(MODE STREQUAL "write")
    string(REPLACE "<!-- done" "<!-- part" rewritten "${rewritten}")
    string(REPLACE "<!-- /done -->" "<!-- /part -->" rewritten "${rewritten}")
    if(NOT rewritten STREQUAL readme)
      file(WRITE ${README} "${rewritten}")
      message(STATUS "${README}: the parts written from packaging/manual")
    endif()
    return()
  endif()
endif()
# BUILT: file=FORM:PART,PART... for each built text, the texts joined by |;
# each must hold those parts in that form (MAN or TXT).
string(REPLACE "|" ";" BUILT "${BUILT}")
foreach(entry IN LISTS BUILT)
  string(REGEX REPLACE "=.*" "" file "${entry}")
  string(REGEX REPLACE "^[^=]*=([A-Z]+):.*" "\\1" form "${entry}")
  string(REGEX REPLACE "^[^:]*:" "" wanted "${entry}")
  string(REPLACE "," ";" wanted "${wanted}")
  file(READ ${file} text)
  foreach(part IN LISTS wanted)
    string(FIND "${text}" "${EMUSHIFT_${form}_${part}}" at)
    if(at LESS 0)
      string(APPEND problems "${file} does not hold the part ${part} as packaging/manual has it\n")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}the one source is packaging/manual/; "
          "cmake -DMODE=write -DREADME=README.md -P packaging/manual_parts.cmake rewrites README.md's copies")
endif()
message(STATUS "ok: the manuals hold the switches, statuses and door batches of packaging/manual")
