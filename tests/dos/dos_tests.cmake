# The DOSBox tests of the two EMUSHIFT.COM programs: the scenario table run
# in one headless DOSBox session per program, the check that the 8086 one
# holds only 8086 instructions, and the 8086 build's 32-bit helpers. Included from tests/CMakeLists.txt after
# emushift_scenario; needs the targets of platform/dos/dos.cmake (EMUSHIFT_DOS
# on). Without Open Watcom the 8086 tests are there and report a skip.
if(NOT TARGET emushift_com)
  return()
endif()

find_program(EMUSHIFT_DOSBOX dosbox)
if(NOT EMUSHIFT_DOSBOX)
  message(WARNING "dosbox not found: the DOS test will fail until it is installed")
  set(EMUSHIFT_DOSBOX /usr/bin/dosbox)
endif()
find_program(EMUSHIFT_OBJDUMP objdump REQUIRED)
# The full-image case checks the image it leaves with fsck.fat (dosfstools).
find_program(EMUSHIFT_FSCK_FAT fsck.fat PATHS /usr/sbin /sbin)
if(NOT EMUSHIFT_FSCK_FAT)
  set(EMUSHIFT_FSCK_FAT /usr/sbin/fsck.fat)
endif()

# The exit status of a test that cannot run here.
set(EMUSHIFT_SKIP_STATUS 77)

# A test named name that only says why it is skipped.
function(emushift_skipped_test name why)
  add_test(NAME ${name} COMMAND sh -c "echo '${why}'; exit ${EMUSHIFT_SKIP_STATUS}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${EMUSHIFT_SKIP_STATUS})
endfunction()

# TIMEHOOK.COM runs each case's program with INT 21h hooked and logs the
# file calls, with the times the program reads and sets (DOSBox keeps none).
set(EMUSHIFT_TIMEHOOK_COM ${CMAKE_CURRENT_BINARY_DIR}/TIMEHOOK.COM)
set(objects)
foreach(source tests/dos/timehook.cpp tests/dos/timehook.S)
  emushift_dos_object(${source} objects)
endforeach()
emushift_dos_program(${EMUSHIFT_TIMEHOOK_COM} timehook ${EMUSHIFT_DOS_RUNTIME} ${objects})
add_custom_target(timehook_com DEPENDS ${EMUSHIFT_TIMEHOOK_COM})
# The start-up object is made by the program's target, in another directory.
add_dependencies(timehook_com emushift_com)

# The table on the program com (built by target), as the test name, one
# DOSBox session for all its cases. SCRDUMP.COM and TIMEHOOK.COM are the
# 80386 ones for both: DOSBox runs 80386 code, and only what they record
# matters.
function(emushift_dosbox_test name target com)
  add_executable(${name}
    ${CMAKE_CURRENT_LIST_DIR}/dosbox_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dosbox_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kept_times.cpp ${CMAKE_CURRENT_LIST_DIR}/fat_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_cases.cpp)
  target_link_libraries(${name} PRIVATE emushift_scenario GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(${name} PRIVATE ${ARGN}
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
    EMUSHIFT_DOSBOX_CONF="${CMAKE_CURRENT_LIST_DIR}/dosbox.conf"
    EMUSHIFT_FSCK_FAT="${EMUSHIFT_FSCK_FAT}"
    EMUSHIFT_COM_PATH="${com}"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}"
    EMUSHIFT_TIMEHOOK_PATH="${EMUSHIFT_TIMEHOOK_COM}")
  add_dependencies(${name} ${target} scrdump_com timehook_com)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

emushift_dosbox_test(emushift_dos_tests emushift_com ${EMUSHIFT_COM})
add_test(NAME emushift_dos_unpack_room
         COMMAND ${CMAKE_COMMAND} -DCOM=${EMUSHIFT_COM} -DUNPACKER=${EMUSHIFT_UNPACKER}
                 -DMAP=${EMUSHIFT_COM_MAP} -P ${CMAKE_CURRENT_LIST_DIR}/check_unpack_room.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/lanes.cmake)

if(NOT TARGET emushift_com_8086)
  set(why "Open Watcom not found when configuring: no 8086 EMUSHIFT.COM to test")
  emushift_skipped_test(emushift_dos8086_tests "${why}")
  emushift_skipped_test(emushift_8086_isa_tests "${why}")
  emushift_skipped_test(emushift_8086_arith_tests "${why}")
  emushift_skipped_test(emushift_xt_tests "${why}")
  return()
endif()

# The same table, fixtures, statuses and golden screens; the banner's version
# text is the variant's (EMUSHIFT_VARIANT_8086 gives the test that text).
emushift_dosbox_test(emushift_dos8086_tests emushift_com_8086 ${EMUSHIFT_COM_8086}
                     EMUSHIFT_VARIANT_8086)

add_executable(emushift_8086_isa_tests ${CMAKE_CURRENT_LIST_DIR}/isa_test.cpp)
target_link_libraries(emushift_8086_isa_tests PRIVATE emushift_scenario GTest::gtest_main)
target_compile_options(emushift_8086_isa_tests PRIVATE ${EMUSHIFT_WARNINGS})
target_compile_definitions(emushift_8086_isa_tests PRIVATE
  EMUSHIFT_OBJDUMP="${EMUSHIFT_OBJDUMP}"
  EMUSHIFT_COM_8086_PATH="${EMUSHIFT_8086_IMAGE}"
  EMUSHIFT_COM_8086_MAP="${EMUSHIFT_8086_MAP}"
  EMUSHIFT_UNPACKER_PATH="${EMUSHIFT_UNPACKER}"
  EMUSHIFT_UNPACKER_MAP="${EMUSHIFT_UNPACKER_MAP}"
  EMUSHIFT_COM_386_PATH="${EMUSHIFT_386_IMAGE}"
  EMUSHIFT_COM_386_MAP="${EMUSHIFT_COM_MAP}")
add_dependencies(emushift_8086_isa_tests emushift_com_8086 emushift_com)
add_test(NAME emushift_8086_isa_tests COMMAND emushift_8086_isa_tests)

emushift_xt_test()

# ARITH.COM computes a table of long divisions and products in DOSBox.
set(EMUSHIFT_ARITH_COM ${CMAKE_CURRENT_BINARY_DIR}/ARITH.COM)
set(objects)
emushift_8086_object(${CMAKE_CURRENT_LIST_DIR}/arith.cpp objects)
emushift_8086_program(${EMUSHIFT_ARITH_COM} ${EMUSHIFT_8086_OBJ_DIR}/arith.map
                      ${EMUSHIFT_8086_RUNTIME} ${objects})
add_custom_target(arith_com_8086 DEPENDS ${EMUSHIFT_ARITH_COM})
# The start-up object is made by the program's target, in another directory.
add_dependencies(arith_com_8086 emushift_com_8086)
add_executable(emushift_8086_arith_tests
  ${CMAKE_CURRENT_LIST_DIR}/arith_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dosbox_runner.cpp)
target_link_libraries(emushift_8086_arith_tests PRIVATE emushift_scenario GTest::gtest_main)
target_compile_options(emushift_8086_arith_tests PRIVATE ${EMUSHIFT_WARNINGS})
target_compile_definitions(emushift_8086_arith_tests PRIVATE
  EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
  EMUSHIFT_DOSBOX_CONF="${CMAKE_CURRENT_LIST_DIR}/dosbox.conf"
  EMUSHIFT_ARITH_COM="${EMUSHIFT_ARITH_COM}")
add_dependencies(emushift_8086_arith_tests arith_com_8086)
add_test(NAME emushift_8086_arith_tests COMMAND emushift_8086_arith_tests)
set_tests_properties(emushift_8086_arith_tests PROPERTIES TIMEOUT 120)
