# EMUSH500.ZIP, the DOS release archive for a BBS file area: EMUSHIFT.COM
# (and the 8086 program in 8086\ when it is built), the manual EMUSHIFT.DOC,
# FILE_ID.DIZ, LICENSE.TXT and README.1ST, all texts in code page 437 with
# CR LF line ends. Included from packaging.cmake at the end of the top
# directory, when every program target is known.
if(NOT TARGET emushift_com)
  return()
endif()
find_program(EMUSHIFT_ZIP_PROGRAM zip)

set(EMUSHIFT_ZIP ${CMAKE_BINARY_DIR}/EMUSH500.ZIP)
set(stage ${CMAKE_BINARY_DIR}/dos-release)
set(dos_sources ${EMUSHIFT_PACKAGING_DIR}/dos)

add_executable(emushift_dostext ${EMUSHIFT_PACKAGING_DIR}/dostext.cpp
               ${PROJECT_SOURCE_DIR}/platform/hosted/cp437.cpp)
target_include_directories(emushift_dostext PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(emushift_dostext PRIVATE ${EMUSHIFT_WARNINGS})

set(texts EMUSHIFT.DOC=${dos_sources}/EMUSHIFT.DOC FILE_ID.DIZ=${dos_sources}/FILE_ID.DIZ
          README.1ST=${dos_sources}/README.1ST LICENSE.TXT=${PROJECT_SOURCE_DIR}/LICENSE)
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

# One date on every member, so that the archive depends on its contents
# only; -k gives DOS names and attributes, -X leaves out Unix extras.
add_custom_command(
  OUTPUT ${EMUSHIFT_ZIP}
  ${commands}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} touch -d 2026-12-20T12:00:00 ${members}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${EMUSHIFT_ZIP_PROGRAM} -q -9 -k -X ${EMUSHIFT_ZIP}
          ${members}
  DEPENDS ${inputs} emushift_dostext ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "DOS: making EMUSH500.ZIP"
  VERBATIM)
if(EMUSHIFT_ZIP_PROGRAM)
  add_custom_target(emushift_zip ALL DEPENDS ${EMUSHIFT_ZIP})
else()
  message(WARNING "zip not found: EMUSH500.ZIP is not made (the emushift_zip target needs it)")
  add_custom_target(emushift_zip DEPENDS ${EMUSHIFT_ZIP})
endif()
add_dependencies(emushift_zip emushift_com)
if(TARGET emushift_com_8086)
  add_dependencies(emushift_zip emushift_com_8086)
endif()
