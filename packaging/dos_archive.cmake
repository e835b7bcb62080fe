# EMUSH<digits>.ZIP (EMUSHIFT_DOS_ZIP_NAME), the DOS release archive for a BBS file
# area: EMUSHIFT.COM (and the 8086 program in 8086\ when it is built), the
# manual EMUSHIFT.DOC, FILE_ID.DIZ, LICENSE.TXT and README.1ST, all texts in
# code page 437 with CR LF line ends. Included from packaging.cmake at the
# end of the top directory, when every program target is known. Sets
# EMUSHIFT_ZIP (the archive's path) and EMUSHIFT_DOS_TEXTS (the directory of
# the configured UTF-8 texts it is made from).
set(EMUSHIFT_ZIP ${CMAKE_BINARY_DIR}/${EMUSHIFT_DOS_ZIP_NAME})
if(NOT TARGET emushift_com)
  emushift_release_skipped(${EMUSHIFT_DOS_ZIP_NAME}
                           "configured with -DEMUSHIFT_DOS=OFF: no EMUSHIFT.COM")
  return()
endif()
if(NOT TARGET emushift_com_8086)
  emushift_release_skipped("the 8086 EMUSHIFT.COM"
    "Open Watcom not found when configuring: ${EMUSHIFT_DOS_ZIP_NAME} holds the 80386 program alone and the FreeDOS package's BIN\\EMUSHIFT.COM is the 80386 one")
endif()

set(stage ${CMAKE_BINARY_DIR}/dos-release)
set(dos_sources ${EMUSHIFT_PACKAGING_DIR}/dos)
set(EMUSHIFT_DOS_TEXTS ${EMUSHIFT_TEXTS_DIR}/dos)

# The manual's title line: the version in the middle of the box's 77 columns.
set(title "EMUSHIFT ${EMUSHIFT_VERSION}")
string(LENGTH "${title}" length)
math(EXPR left "(77 - ${length}) / 2")
math(EXPR right "77 - ${length} - ${left}")
string(REPEAT " " ${left} left)
string(REPEAT " " ${right} right)
set(EMUSHIFT_DOC_TITLE "${left}${title}${right}")
foreach(name EMUSHIFT.DOC FILE_ID.DIZ README.1ST)
  configure_file(${dos_sources}/${name} ${EMUSHIFT_DOS_TEXTS}/${name} @ONLY)
endforeach()

set(texts EMUSHIFT.DOC=${EMUSHIFT_DOS_TEXTS}/EMUSHIFT.DOC FILE_ID.DIZ=${EMUSHIFT_DOS_TEXTS}/FILE_ID.DIZ
          README.1ST=${EMUSHIFT_DOS_TEXTS}/README.1ST LICENSE.TXT=${PROJECT_SOURCE_DIR}/LICENSE)
# zip adds to an archive that is there: each build starts a new one.
set(commands COMMAND ${CMAKE_COMMAND} -E rm -f ${EMUSHIFT_ZIP}
             COMMAND ${CMAKE_COMMAND} -E make_directory ${stage})
set(members)
set(inputs)
foreach(text ${texts})
  string(REPLACE "=" ";" pair ${text})
  list(GET pair 0 name)
  list(GET pair 1 source)
  list(APPEND commands COMMAND emushift_dostext ${source} ${stage}/${name})
  list(APPEND members ${name})
  list(APPEND inputs ${source})
endforeach()
list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${EMUSHIFT_COM} ${stage}/EMUSHIFT.COM)
list(APPEND members EMUSHIFT.COM)
list(APPEND inputs ${EMUSHIFT_COM})
if(TARGET emushift_com_8086)
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/8086
       COMMAND ${CMAKE_COMMAND} -E copy ${EMUSHIFT_COM_8086} ${stage}/8086/EMUSHIFT.COM)
  list(APPEND members 8086/EMUSHIFT.COM)
  list(APPEND inputs ${EMUSHIFT_COM_8086})
endif()

# One date on every member, the release's (at noon UTC), so that the archive
# depends on its contents only; -k gives DOS names and attributes, -X leaves
# out Unix extras.
add_custom_command(
  OUTPUT ${EMUSHIFT_ZIP}
  ${commands}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
          touch -d ${EMUSHIFT_DATE_TOUCH} ${members}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
          ${EMUSHIFT_ZIP_PROGRAM} -q -9 -k -X ${EMUSHIFT_ZIP} ${members}
  DEPENDS ${inputs} emushift_dostext ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "DOS: making ${EMUSHIFT_DOS_ZIP_NAME}"
  VERBATIM)
if(EMUSHIFT_ZIP_PROGRAM)
  add_custom_target(emushift_zip ALL DEPENDS ${EMUSHIFT_ZIP})
  emushift_release_built(${EMUSHIFT_DOS_ZIP_NAME} ${EMUSHIFT_ZIP})
else()
  message(WARNING "zip not found: ${EMUSHIFT_DOS_ZIP_NAME} is not made (the emushift_zip target needs it)")
  add_custom_target(emushift_zip DEPENDS ${EMUSHIFT_ZIP})
  emushift_release_skipped(${EMUSHIFT_DOS_ZIP_NAME} "zip (Info-ZIP) not found when configuring")
endif()
add_dependencies(emushift_zip emushift_com)
if(TARGET emushift_com_8086)
  add_dependencies(emushift_zip emushift_com_8086)
endif()
