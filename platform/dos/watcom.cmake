# EMUSHIFT.COM, the 8086 variant for MS-DOS, built with an installed Open
# Watcom (wpp, wasm, wlink) into its own directory, dos8086/. Without Open
# Watcom there is no such target, and the 8086 tests report themselves
# skipped.
# When it builds: the target emushift_com_8086, EMUSHIFT_COM_8086 (the
# program's path) and EMUSHIFT_8086_MAP (its link map).

# PATH first, then the usual places of an installation.
set(EMUSHIFT_WATCOM_PLACES /opt/watcom/binl64 /usr/bin/watcom/binl64)
if(DEFINED ENV{WATCOM})
  list(PREPEND EMUSHIFT_WATCOM_PLACES $ENV{WATCOM}/binl64)
endif()
find_program(EMUSHIFT_WPP wpp PATHS ${EMUSHIFT_WATCOM_PLACES})
find_program(EMUSHIFT_WASM wasm PATHS ${EMUSHIFT_WATCOM_PLACES})
find_program(EMUSHIFT_WLINK wlink PATHS ${EMUSHIFT_WATCOM_PLACES})
if(NOT EMUSHIFT_WPP OR NOT EMUSHIFT_WASM OR NOT EMUSHIFT_WLINK)
  message(STATUS "Open Watcom (wpp, wasm, wlink) not found: no 8086 EMUSHIFT.COM, its tests are skipped")
  return()
endif()
# The headers sit beside the tools' directory, as an installation lays them out.
get_filename_component(EMUSHIFT_WATCOM_ROOT ${EMUSHIFT_WPP} DIRECTORY)
get_filename_component(EMUSHIFT_WATCOM_ROOT ${EMUSHIFT_WATCOM_ROOT} DIRECTORY)
message(STATUS "Open Watcom: ${EMUSHIFT_WATCOM_ROOT}")

set(EMUSHIFT_COM_8086 ${CMAKE_BINARY_DIR}/dos8086/EMUSHIFT.COM)
set(EMUSHIFT_8086_MAP ${CMAKE_BINARY_DIR}/dos8086/obj/emushift.map)

set(EMUSHIFT_8086_OBJ_DIR ${CMAKE_BINARY_DIR}/dos8086/obj)

# 8086 instructions only, the small model with the DOS target's headers and
# no default library, no stack checks, char signed as in g++, every warning,
# for size; the program brings the few run-time routines it needs.
set(EMUSHIFT_8086_FLAGS
  -zq -bt=dos -ms -0 -os -s -zl -zls -j -xd -wx -fr
  -DEMUSHIFT_VARIANT_8086 -i=${PROJECT_SOURCE_DIR} -i=${EMUSHIFT_WATCOM_ROOT}/h)

set(EMUSHIFT_8086_OBJECTS)
set(source ${EMUSHIFT_DOS_DIR}/watcom.asm)
set(object ${EMUSHIFT_8086_OBJ_DIR}/watcom.obj)
add_custom_command(
  OUTPUT ${object}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${EMUSHIFT_8086_OBJ_DIR}
  COMMAND ${EMUSHIFT_WASM} -zq -0 -fr -fo=${object} ${source}
  DEPENDS ${source} ${EMUSHIFT_DOS_DIR}/watcom.cmake
  COMMENT "DOS 8086: assembling platform/dos/watcom.asm"
  VERBATIM)
# The start-up comes first: it opens the image at offset 100h.
list(APPEND EMUSHIFT_8086_OBJECTS ${object})

foreach(source ${EMUSHIFT_CORE_SOURCES} frame/banner.cpp platform/dos/os_dos.cpp)
  if(IS_ABSOLUTE ${source})
    file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
  endif()
  string(MAKE_C_IDENTIFIER ${source} stem)
  set(object ${EMUSHIFT_8086_OBJ_DIR}/${stem}.obj)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${EMUSHIFT_8086_OBJ_DIR}
    COMMAND ${EMUSHIFT_WPP} ${EMUSHIFT_8086_FLAGS} -fo=${object} ${PROJECT_SOURCE_DIR}/${source}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${EMUSHIFT_DOS_HEADERS} ${EMUSHIFT_DOS_DIR}/watcom.cmake
    COMMENT "DOS 8086: compiling ${source}"
    VERBATIM)
  list(APPEND EMUSHIFT_8086_OBJECTS ${object})
endforeach()

string(JOIN "," EMUSHIFT_8086_FILES ${EMUSHIFT_8086_OBJECTS})
add_custom_command(
  OUTPUT ${EMUSHIFT_COM_8086}
  COMMAND ${EMUSHIFT_WLINK} option quiet option nodefaultlibs option map=${EMUSHIFT_8086_MAP}
          format dos com name ${EMUSHIFT_COM_8086} file ${EMUSHIFT_8086_FILES}
  COMMAND ${CMAKE_COMMAND} -DCOM=${EMUSHIFT_COM_8086} -DLABEL=dos8086/EMUSHIFT.COM
          -DLIMIT=${EMUSHIFT_COM_LIMIT} -P ${EMUSHIFT_DOS_DIR}/check_size.cmake
  DEPENDS ${EMUSHIFT_8086_OBJECTS} ${EMUSHIFT_DOS_DIR}/check_size.cmake
          ${EMUSHIFT_DOS_DIR}/watcom.cmake
  WORKING_DIRECTORY ${EMUSHIFT_8086_OBJ_DIR}
  COMMENT "DOS 8086: linking ${EMUSHIFT_COM_8086}"
  VERBATIM)
add_custom_target(emushift_com_8086 ALL DEPENDS ${EMUSHIFT_COM_8086})
