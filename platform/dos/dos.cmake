# EMUSHIFT.COM, the 80386 variant for MS-DOS, built with the machine's g++
# (-m16) and ld; also SCRDUMP.COM, the screen-dump tool the DOSBox tests run.
# g++ -m16 emits 80386 instructions: the 8086 variant is built with Open
# Watcom, in watcom.cmake, from the same sources above machine.h.

find_program(EMUSHIFT_DOS_CXX g++ REQUIRED)
find_program(EMUSHIFT_DOS_OBJCOPY objcopy REQUIRED)

set(EMUSHIFT_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(EMUSHIFT_DOS_OBJ_DIR ${CMAKE_BINARY_DIR}/dos)
set(EMUSHIFT_COM ${CMAKE_BINARY_DIR}/EMUSHIFT.COM)
# Its link map, which emushift_dos_program writes beside its ELF file.
set(EMUSHIFT_COM_MAP ${EMUSHIFT_DOS_OBJ_DIR}/emushift.elf.map)
set(EMUSHIFT_SCRDUMP_COM ${CMAKE_BINARY_DIR}/SCRDUMP.COM)
# The largest .COM either program may grow to: 19 KB. The file steps that
# no crash can half-do (commit, the in-place copy and its finishing by the
# next run, the length read back) took the 386 image past the 16 KB it had,
# and the code written over the old one in place past 18 KB.
set(EMUSHIFT_COM_LIMIT 22528)

# Real-mode code from a 32-bit compiler: no library, no unwinding, no
# run-time support. Every 32-bit operation costs a prefix byte in 16-bit
# code, so the rest is for size: -Oz, arguments in registers and popped by
# the callee, no frame pointer, 4-byte stack alignment, arrays at their
# type's alignment (not the 32 bytes x86 gives big ones for vector loads), no
# jump tables, and unused functions dropped at link time. The whole program
# is optimised at the link (-flto, one unit): calls across files inline and
# lose their unused arguments, which saves about a twelfth of the image.
set(EMUSHIFT_DOS_FLAGS
  -std=c++17 -m16 -march=i386 -Oz -ffreestanding -fno-pic -fno-exceptions -fno-rtti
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
# EMUSHIFT_COM_LIMIT.
function(emushift_dos_program com name)
  set(elf ${EMUSHIFT_DOS_OBJ_DIR}/${name}.elf)
  add_custom_command(
    OUTPUT ${com}
    COMMAND ${EMUSHIFT_DOS_CXX} ${EMUSHIFT_DOS_FLAGS} -nostdlib -static
            -Wl,-T,${EMUSHIFT_DOS_DIR}/com.ld -Wl,--gc-sections -Wl,--no-warn-rwx-segments
            -Wl,--build-id=none -Wl,-Map=${elf}.map -o ${elf} ${ARGN}
    COMMAND ${EMUSHIFT_DOS_OBJCOPY} -O binary ${elf} ${com}
    COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DLIMIT=${EMUSHIFT_COM_LIMIT}
            -P ${EMUSHIFT_DOS_DIR}/check_size.cmake
    DEPENDS ${ARGN} ${EMUSHIFT_DOS_DIR}/com.ld ${EMUSHIFT_DOS_DIR}/check_size.cmake
            ${EMUSHIFT_DOS_DIR}/dos.cmake
    COMMENT "DOS: linking ${com}"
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
emushift_dos_program(${EMUSHIFT_COM} emushift ${EMUSHIFT_DOS_RUNTIME} ${EMUSHIFT_DOS_OBJECTS})
add_custom_target(emushift_com ALL DEPENDS ${EMUSHIFT_COM})

set(EMUSHIFT_SCRDUMP_OBJECTS)
emushift_dos_object(tests/dos/scrdump.cpp EMUSHIFT_SCRDUMP_OBJECTS)
emushift_dos_program(${EMUSHIFT_SCRDUMP_COM} scrdump ${EMUSHIFT_DOS_RUNTIME}
                     ${EMUSHIFT_SCRDUMP_OBJECTS})
add_custom_target(scrdump_com ALL DEPENDS ${EMUSHIFT_SCRDUMP_COM})

include(${EMUSHIFT_DOS_DIR}/watcom.cmake)
