# EMUSHIFT.COM, the 80386 variant for MS-DOS, built with the machine's g++
# (-m16) and ld; also SCRDUMP.COM, the screen-dump tool the DOSBox tests run.
# g++ -m16 emits 80386 instructions: the 8086 variant is built with Open
# Watcom, in watcom.cmake, from the same sources above machine.h.

find_program(EMUSHIFT_DOS_CXX g++ REQUIRED)
find_program(EMUSHIFT_DOS_OBJCOPY objcopy REQUIRED)

set(EMUSHIFT_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(EMUSHIFT_DOS_OBJ_DIR ${CMAKE_BINARY_DIR}/dos)
# The program as shipped: the linked image EMUSHIFT_386_IMAGE packed behind
# the unpacker, as the 8086 one is, so that it reads fewer sectors from a
# floppy and fits the limit below.
set(EMUSHIFT_COM ${CMAKE_BINARY_DIR}/EMUSHIFT.COM)
set(EMUSHIFT_386_IMAGE ${EMUSHIFT_DOS_OBJ_DIR}/EMUSHIFT.COM)
# The image's link map, which emushift_dos_program writes beside its ELF file.
set(EMUSHIFT_COM_MAP ${EMUSHIFT_DOS_OBJ_DIR}/emushift.elf.map)
set(EMUSHIFT_SCRDUMP_COM ${CMAKE_BINARY_DIR}/SCRDUMP.COM)
# The unpacker both programs are packed behind (unpack.S, 8086 code), and
# its link map.
set(EMUSHIFT_UNPACKER ${EMUSHIFT_DOS_OBJ_DIR}/UNPACK.BIN)
set(EMUSHIFT_UNPACKER_MAP ${EMUSHIFT_DOS_OBJ_DIR}/unpack.elf.map)
# The largest .COM file either program may be on the disk: 12.5 KB, packed.
# An image that is packed is bound only by its segment (com.ld, com_pack).
set(EMUSHIFT_COM_LIMIT 12800)

# Real-mode code from a 32-bit compiler: no library, no unwinding, no
# run-time support. Every 32-bit operation costs a prefix byte in 16-bit
# code, so the rest is for size: -Oz, arguments in registers and popped by
# the callee, no frame pointer, 4-byte stack alignment, arrays at their
# type's alignment (not the 32 bytes x86 gives big ones for vector loads), no
# jump tables, and unused functions dropped at link time. The whole program
# is optimised at the link (-flto, one unit): calls across files inline and
# lose their unused arguments, which saves about a twelfth of the image.
# DOS always has a screen: no log line (EMU_LOG_LINE=0, emuconf.h).
set(EMUSHIFT_DOS_FLAGS
  -DEMU_LOG_LINE=0 -std=c++17 -m16 -march=i386 -Oz -ffreestanding -fno-pic -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector
  -fomit-frame-pointer -mregparm=3 -mrtd -mpreferred-stack-boundary=2 -malign-data=abi
  -fno-jump-tables -mstringop-strategy=rep_byte -ffunction-sections -fdata-sections
  -flto -flto-partition=one
  ${EMUSHIFT_WARNINGS} -I${PROJECT_SOURCE_DIR})

file(GLOB EMUSHIFT_DOS_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/*.h ${PROJECT_SOURCE_DIR}/frame/*.h ${PROJECT_SOURCE_DIR}/dropfile/*.h
  ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/dos/*.h)

# Compiles one source of the repository (a path from the top
# directory, or an absolute one) into the DOS object directory and
# appends the object to the list named by out.
function(emushift_dos_object source out)
  if(IS_ABSOLUTE ${source})
    file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
  endif()
  string(MAKE_C_IDENTIFIER ${source} stem)
  set(object ${EMUSHIFT_DOS_OBJ_DIR}/${stem}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${EMUSHIFT_DOS_OBJ_DIR}
    COMMAND ${EMUSHIFT_DOS_CXX} ${EMUSHIFT_DOS_FLAGS} -c ${PROJECT_SOURCE_DIR}/${source} -o ${object}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${EMUSHIFT_DOS_HEADERS} ${EMUSHIFT_DOS_DIR}/dos.cmake
    COMMENT "DOS: compiling ${source}"
    VERBATIM)
  set(${out} ${${out}} ${object} PARENT_SCOPE)
endfunction()

# Links the objects after name into the .COM file com (name.elf and a map
# file in the object directory), g++ compiling the whole program first and
# handing it to ld with the .COM layout, and checks its size against
# EMUSHIFT_COM_LIMIT; with PACKED first among the objects, not: the packed
# file is checked (emushift_dos_pack).
function(emushift_dos_program com name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "PACKED" "" "")
  set(elf ${EMUSHIFT_DOS_OBJ_DIR}/${name}.elf)
  set(check COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DLIMIT=${EMUSHIFT_COM_LIMIT}
            -P ${EMUSHIFT_DOS_DIR}/check_size.cmake)
  if(arg_PACKED)
    set(check)
  endif()
  add_custom_command(
    OUTPUT ${com}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${EMUSHIFT_DOS_OBJ_DIR}
    COMMAND ${EMUSHIFT_DOS_CXX} ${EMUSHIFT_DOS_FLAGS} -nostdlib -static
            -Wl,-T,${EMUSHIFT_DOS_DIR}/com.ld -Wl,--gc-sections -Wl,--no-warn-rwx-segments
            -Wl,--build-id=none -Wl,-Map=${elf}.map -o ${elf} ${arg_UNPARSED_ARGUMENTS}
    COMMAND ${EMUSHIFT_DOS_OBJCOPY} -O binary ${elf} ${com}
    ${check}
    DEPENDS ${arg_UNPARSED_ARGUMENTS} ${EMUSHIFT_DOS_DIR}/com.ld ${EMUSHIFT_DOS_DIR}/check_size.cmake
            ${EMUSHIFT_DOS_DIR}/dos.cmake
    COMMENT "DOS: linking ${com}"
    VERBATIM)
endfunction()

# The unpacker, and the packing tool, which runs on the build machine.
set(EMUSHIFT_UNPACKER_OBJECTS)
emushift_dos_object(platform/dos/unpack.S EMUSHIFT_UNPACKER_OBJECTS)
emushift_dos_program(${EMUSHIFT_UNPACKER} unpack ${EMUSHIFT_UNPACKER_OBJECTS})
# A target of its own, which every packed program's target depends on, so
# that two of them building at once do not both link it.
add_custom_target(emushift_unpacker DEPENDS ${EMUSHIFT_UNPACKER})
add_executable(emushift_com_pack ${EMUSHIFT_DOS_DIR}/com_pack.cpp)
target_compile_options(emushift_com_pack PRIVATE ${EMUSHIFT_WARNINGS})

# Packs the .COM image behind the unpacker into the .COM file com and
# checks its size against EMUSHIFT_COM_LIMIT.
function(emushift_dos_pack com image)
  file(RELATIVE_PATH label ${CMAKE_BINARY_DIR} ${com})
  add_custom_command(
    OUTPUT ${com}
    COMMAND $<TARGET_FILE:emushift_com_pack> ${EMUSHIFT_UNPACKER} ${image} ${com}
    COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DLABEL=${label} -DLIMIT=${EMUSHIFT_COM_LIMIT}
            -P ${EMUSHIFT_DOS_DIR}/check_size.cmake
    DEPENDS emushift_com_pack ${EMUSHIFT_UNPACKER} ${image} ${EMUSHIFT_DOS_DIR}/check_size.cmake
    COMMENT "DOS: packing ${label}"
    VERBATIM)
endfunction()

set(EMUSHIFT_DOS_RUNTIME)
foreach(source platform/dos/gcc.S)
  emushift_dos_object(${source} EMUSHIFT_DOS_RUNTIME)
endforeach()

set(EMUSHIFT_DOS_OBJECTS)
foreach(source ${EMUSHIFT_CORE_SOURCES} frame/banner.cpp platform/dos/os_dos.cpp)
  emushift_dos_object(${source} EMUSHIFT_DOS_OBJECTS)
endforeach()
emushift_dos_program(${EMUSHIFT_386_IMAGE} emushift PACKED ${EMUSHIFT_DOS_RUNTIME}
                     ${EMUSHIFT_DOS_OBJECTS})
emushift_dos_pack(${EMUSHIFT_COM} ${EMUSHIFT_386_IMAGE})
add_custom_target(emushift_com ALL DEPENDS ${EMUSHIFT_COM})
add_dependencies(emushift_com emushift_unpacker)

set(EMUSHIFT_SCRDUMP_OBJECTS)
emushift_dos_object(tests/dos/scrdump.cpp EMUSHIFT_SCRDUMP_OBJECTS)
emushift_dos_program(${EMUSHIFT_SCRDUMP_COM} scrdump ${EMUSHIFT_DOS_RUNTIME}
                     ${EMUSHIFT_SCRDUMP_OBJECTS})
add_custom_target(scrdump_com ALL DEPENDS ${EMUSHIFT_SCRDUMP_COM})

include(${EMUSHIFT_DOS_DIR}/watcom.cmake)
