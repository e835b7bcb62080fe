# The real-DOS lanes: both EMUSHIFT.COM programs on the FreeDOS kernel in
# QEMU, and the 8086 one on MAME's 8088 PC. Included from dos_tests.cmake.
# The emulators, the FreeDOS parts and the XT BIOS are found when the tests
# run; where one is missing its lane reports a skip.

# RUNHOOK.COM, the lanes' 8086 helper (the DOS version a case asks for,
# power cuts, Ctrl-Break windows, the benchmark's marks, the machine's end).
find_program(EMUSHIFT_NASM nasm)
set(EMUSHIFT_RUNHOOK_COM ${CMAKE_CURRENT_BINARY_DIR}/RUNHOOK.COM)
if(EMUSHIFT_NASM)
  add_custom_command(
    OUTPUT ${EMUSHIFT_RUNHOOK_COM}
    COMMAND ${EMUSHIFT_NASM} -f bin -w+all -o ${EMUSHIFT_RUNHOOK_COM}
            ${CMAKE_CURRENT_LIST_DIR}/runhook.asm
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/runhook.asm
    COMMENT "DOS: assembling RUNHOOK.COM"
    VERBATIM)
  add_custom_target(runhook_com ALL DEPENDS ${EMUSHIFT_RUNHOOK_COM})
endif()

# Each group of the FreeDOS lanes boots as many machines at once as there
# are processors, and a boot that waits too long for one fails its group:
# ctest runs no more than two such groups side by side.
include(ProcessorCount)
ProcessorCount(EMUSHIFT_LANE_PROCESSORS)
math(EXPR EMUSHIFT_LANE_PROCESSORS "${EMUSHIFT_LANE_PROCESSORS} / 2")
if(EMUSHIFT_LANE_PROCESSORS LESS 1)
  set(EMUSHIFT_LANE_PROCESSORS 1)
endif()

# The FreeDOS lane of the program com (built by target) as the test program
# name, its groups of tests each a ctest of their own, so that their boots
# run side by side.
function(emushift_freedos_test name target com)
  if(NOT EMUSHIFT_NASM)
    emushift_skipped_test(${name} "nasm not found when configuring: no RUNHOOK.COM")
    return()
  endif()
  add_executable(${name}
    ${CMAKE_CURRENT_LIST_DIR}/freedos_test.cpp ${CMAKE_CURRENT_LIST_DIR}/freedos_lane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qemu_runner.cpp ${CMAKE_CURRENT_LIST_DIR}/fat_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_cases.cpp)
  target_link_libraries(${name} PRIVATE emushift_scenario GTest::gtest)
  target_compile_options(${name} PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(${name} PRIVATE ${ARGN}
    EMUSHIFT_COM_PATH="${com}"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}"
    EMUSHIFT_RUNHOOK_PATH="${EMUSHIFT_RUNHOOK_COM}"
    EMUSHIFT_SKIP_STATUS=${EMUSHIFT_SKIP_STATUS})
  add_dependencies(${name} ${target} scrdump_com runhook_com)
  foreach(group Table FullDisk Break PowerCut ShortReads)
    set(filter *FreeDos${group}*)
    if(group STREQUAL "Table")
      set(filter "${filter}:*FreeDosCase*")
    endif()
    add_test(NAME ${name}_${group} COMMAND ${name} --gtest_filter=${filter})
    set_tests_properties(${name}_${group} PROPERTIES TIMEOUT 1200
                         SKIP_RETURN_CODE ${EMUSHIFT_SKIP_STATUS}
                         PROCESSORS ${EMUSHIFT_LANE_PROCESSORS})
  endforeach()
endfunction()

emushift_freedos_test(emushift_freedos_lane_tests emushift_com ${EMUSHIFT_COM})
if(TARGET emushift_com_8086)
  emushift_freedos_test(emushift_freedos8086_lane_tests emushift_com_8086 ${EMUSHIFT_COM_8086}
                        EMUSHIFT_VARIANT_8086)
else()
  emushift_skipped_test(emushift_freedos8086_lane_tests
                        "Open Watcom not found when configuring: no 8086 EMUSHIFT.COM to test")
endif()

# The 8088 lane (MAME): needs the 8086 program, and SCRDUMP.COM built as
# 8086 code too. Called from dos_tests.cmake once the 8086 targets exist.
function(emushift_xt_test)
  if(NOT EMUSHIFT_NASM)
    emushift_skipped_test(emushift_xt_tests "nasm not found when configuring: no RUNHOOK.COM")
    return()
  endif()
  set(scrdump ${CMAKE_CURRENT_BINARY_DIR}/SCRDUMP86.COM)
  set(objects)
  emushift_8086_object(${CMAKE_CURRENT_LIST_DIR}/scrdump.cpp objects)
  emushift_8086_program(${scrdump} ${EMUSHIFT_8086_OBJ_DIR}/scrdump.map
                        ${EMUSHIFT_8086_RUNTIME} ${objects})
  add_custom_target(scrdump_com_8086 DEPENDS ${scrdump})
  # The start-up object is made by the program's target, in another directory.
  add_dependencies(scrdump_com_8086 emushift_com_8086)
  add_executable(emushift_xt_tests
    ${CMAKE_CURRENT_LIST_DIR}/xt_test.cpp ${CMAKE_CURRENT_LIST_DIR}/freedos_lane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mame_runner.cpp ${CMAKE_CURRENT_LIST_DIR}/fat_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_cases.cpp)
  target_link_libraries(emushift_xt_tests PRIVATE emushift_scenario GTest::gtest)
  target_compile_options(emushift_xt_tests PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(emushift_xt_tests PRIVATE EMUSHIFT_VARIANT_8086
    EMUSHIFT_COM_8086_PATH="${EMUSHIFT_COM_8086}"
    EMUSHIFT_COM_386_PATH="${EMUSHIFT_COM}"
    EMUSHIFT_SCRDUMP_8086_PATH="${scrdump}"
    EMUSHIFT_RUNHOOK_PATH="${EMUSHIFT_RUNHOOK_COM}"
    EMUSHIFT_MAME_WATCH="${CMAKE_CURRENT_LIST_DIR}/mame_watch.lua"
    EMUSHIFT_SKIP_STATUS=${EMUSHIFT_SKIP_STATUS})
  add_dependencies(emushift_xt_tests emushift_com_8086 emushift_com scrdump_com_8086 runhook_com)
  # The benchmark's tool (scripts/bench8088.sh), no test.
  add_executable(emushift_xt_bench
    ${CMAKE_CURRENT_LIST_DIR}/xt_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/freedos_lane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mame_runner.cpp ${CMAKE_CURRENT_LIST_DIR}/fat_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_cases.cpp)
  target_link_libraries(emushift_xt_bench PRIVATE emushift_scenario)
  target_compile_options(emushift_xt_bench PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(emushift_xt_bench PRIVATE EMUSHIFT_VARIANT_8086
    EMUSHIFT_RUNHOOK_PATH="${EMUSHIFT_RUNHOOK_COM}"
    EMUSHIFT_MAME_WATCH="${CMAKE_CURRENT_LIST_DIR}/mame_watch.lua")
  add_dependencies(emushift_xt_bench runhook_com)
  foreach(group Table Control)
    set(filter *Xt${group}*)
    if(group STREQUAL "Table")
      set(filter "${filter}:*XtCase*")
    endif()
    add_test(NAME emushift_xt_tests_${group} COMMAND emushift_xt_tests --gtest_filter=${filter})
    set_tests_properties(emushift_xt_tests_${group} PROPERTIES TIMEOUT 1800
                         SKIP_RETURN_CODE ${EMUSHIFT_SKIP_STATUS})
  endforeach()
endfunction()
