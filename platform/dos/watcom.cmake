# EMUSHIFT.COM, the 8086 variant for MS-DOS, built with an installed Open
# Watcom (wpp, wasm, wlink) into its own directory, dos8086/. Without Open
# Watcom there is no such target, and the 8086 tests report themselves
# skipped.
# When it builds: the target emushift_com_8086, EMUSHIFT_COM_8086 (the
# program's path: packed behind the unpacker of dos.cmake, so that an 8088
# reads two fifths fewer sectors from a floppy), EMUSHIFT_8086_IMAGE (the
# program as linked, before packing) and EMUSHIFT_8086_MAP (its link map).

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
set(EMUSHIFT_8086_IMAGE ${CMAKE_BINARY_DIR}/dos8086/obj/EMUSHIFT.COM)
set(EMUSHIFT_8086_MAP ${CMAKE_BINARY_DIR}/dos8086/obj/emushift.map)

set(EMUSHIFT_8086_OBJ_DIR ${CMAKE_BINARY_DIR}/dos8086/obj)

# 8086 instructions only, the small model with the DOS target's headers and
# no default library, no stack checks, char signed as in g++, no exceptions,
# every warning, for size, each function in a segment of its own (so that
# the link drops those nothing calls), and the dialect that has
# static_assert and nullptr; the program brings the few run-time routines
# it needs. DOS always has a screen: no log line (EMU_LOG_LINE=0, emuconf.h).
set(EMUSHIFT_8086_FLAGS
  -zq -bt=dos -ms -0 -os -s -zl -zls -j -xd -wx -fr -zm -zastd=c++0x
  -DEMUSHIFT_VARIANT_8086 -DEMU_LOG_LINE=0 -i=${PROJECT_SOURCE_DIR} -i=${EMUSHIFT_WATCOM_ROOT}/h)

# Compiles one source of the repository (a path from the top directory, or
# an absolute one; .asm with wasm, else with wpp) into the 8086 object
# directory and appends the object to the list named by out.
function(emushift_8086_object source out)
  if(IS_ABSOLUTE ${source})
    file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
  endif()
  string(MAKE_C_IDENTIFIER ${source} stem)
  set(object ${EMUSHIFT_8086_OBJ_DIR}/${stem}.obj)
  if(source MATCHES "[.]asm$")
    set(compile ${EMUSHIFT_WASM} -zq -0 -fr)
  else()
    set(compile ${EMUSHIFT_WPP} ${EMUSHIFT_8086_FLAGS})
  endif()
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${EMUSHIFT_8086_OBJ_DIR}
    COMMAND ${compile} -fo=${object} ${PROJECT_SOURCE_DIR}/${source}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${EMUSHIFT_DOS_HEADERS} ${EMUSHIFT_DOS_DIR}/watcom.cmake
    COMMENT "DOS 8086: compiling ${source}"
    VERBATIM)
  set(${out} ${${out}} ${object} PARENT_SCOPE)
endfunction()

# Links the objects after map into the .COM file com, with its link map at
# map, and checks its size against EMUSHIFT_COM_LIMIT; with PACKED first
# among the objects, not: the packed file is checked (emushift_dos_pack).
# The start-up object must come first: it opens the image at offset 100h.
function(emushift_8086_program com map)
  cmake_parse_arguments(PARSE_ARGV 2 arg "PACKED" "" "")
  string(JOIN "," files ${arg_UNPARSED_ARGUMENTS})
  file(RELATIVE_PATH label ${CMAKE_BINARY_DIR} ${com})
  set(check COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DLABEL=${label} -DLIMIT=${EMUSHIFT_COM_LIMIT}
            -P ${EMUSHIFT_DOS_DIR}/check_size.cmake)
  if(arg_PACKED)
    set(check)
  endif()
  add_custom_command(
    OUTPUT ${com}
    COMMAND ${EMUSHIFT_WLINK} option quiet option nodefaultlibs option eliminate option map=${map}
            format dos com name ${com} file ${files}
    ${check}
    DEPENDS ${arg_UNPARSED_ARGUMENTS} ${EMUSHIFT_DOS_DIR}/check_size.cmake
            ${EMUSHIFT_DOS_DIR}/watcom.cmake
    WORKING_DIRECTORY ${EMUSHIFT_8086_OBJ_DIR}
    COMMENT "DOS 8086: linking ${label}"
    VERBATIM)
endfunction()

set(EMUSHIFT_8086_RUNTIME)
emushift_8086_object(platform/dos/watcom.asm EMUSHIFT_8086_RUNTIME)
set(EMUSHIFT_8086_OBJECTS)
foreach(source ${EMUSHIFT_CORE_SOURCES} frame/banner.cpp platform/dos/os_dos.cpp)
  emushift_8086_object(${source} EMUSHIFT_8086_OBJECTS)
endforeach()
emushift_8086_program(${EMUSHIFT_8086_IMAGE} ${EMUSHIFT_8086_MAP} PACKED ${EMUSHIFT_8086_RUNTIME}
                      ${EMUSHIFT_8086_OBJECTS})
emushift_dos_pack(${EMUSHIFT_COM_8086} ${EMUSHIFT_8086_IMAGE})

add_custom_target(emushift_com_8086 ALL DEPENDS ${EMUSHIFT_COM_8086})
add_dependencies(emushift_com_8086 emushift_unpacker)
