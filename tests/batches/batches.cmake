# The door batches every manual ships (packaging/manual), each run by the
# interpreter it is for against a stub EMUSHIFT that ends with each status:
# sh for the Linux ones, DOSBox's COMMAND.COM and cmd.exe under Wine for the
# DOS and Windows one. Included from tests/CMakeLists.txt after the DOS and
# Wine tests, whose runners these reuse; a test whose emulator is missing
# reports itself skipped.
set(EMUSHIFT_BATCHES_DIR ${CMAKE_CURRENT_LIST_DIR})
set(EMUSHIFT_MANUAL_PARTS ${PROJECT_SOURCE_DIR}/packaging/manual)
set(EMUSHIFT_BATCH_SKIP 77)

add_test(NAME emushift_door_batches_sh
         COMMAND sh ${EMUSHIFT_BATCHES_DIR}/check_sh_batches.sh
                 ${EMUSHIFT_MANUAL_PARTS}/door-i.sh ${EMUSHIFT_MANUAL_PARTS}/door-r.sh)

# A test named name that only says why it cannot run here.
function(emushift_batch_skipped name why)
  add_test(NAME ${name} COMMAND sh -c "echo '${why}'; exit ${EMUSHIFT_BATCH_SKIP}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${EMUSHIFT_BATCH_SKIP})
endfunction()

# The DOS and Windows test: one program, built for one interpreter.
function(emushift_batch_test name runner)
  add_executable(${name} ${EMUSHIFT_BATCHES_DIR}/door_batch_test.cpp ${runner})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/dos
                             ${PROJECT_SOURCE_DIR}/tests/wine)
  target_link_libraries(${name} PRIVATE emushift_scenario GTest::gtest)
  target_compile_options(${name} PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(${name} PRIVATE ${ARGN}
    EMUSHIFT_MANUAL_DIR="${EMUSHIFT_MANUAL_PARTS}" EMUSHIFT_SKIP_STATUS=${EMUSHIFT_BATCH_SKIP})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE ${EMUSHIFT_BATCH_SKIP})
endfunction()

if(TARGET scrdump_com)
  emushift_batch_test(emushift_door_batches_dosbox ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_runner.cpp
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}"
    EMUSHIFT_DOSBOX_CONF="${PROJECT_SOURCE_DIR}/tests/dos/dosbox.conf"
    EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}")
  add_dependencies(emushift_door_batches_dosbox scrdump_com)
else()
  emushift_batch_skipped(emushift_door_batches_dosbox "no DOS build (EMUSHIFT_DOS off): no SCRDUMP.COM")
endif()

if(TARGET emushift_windows_x86_64)
  emushift_batch_test(emushift_door_batches_wine ${PROJECT_SOURCE_DIR}/tests/wine/wine_runner.cpp
    EMUSHIFT_WINE="${EMUSHIFT_WINE}"
    EMUSHIFT_WINESERVER="${EMUSHIFT_WINESERVER}"
    EMUSHIFT_STUB_EXE="${EMUSHIFT_STUB_EXE_x86_64}")
  add_dependencies(emushift_door_batches_wine emushift_windows_x86_64)
else()
  emushift_batch_skipped(emushift_door_batches_wine "no Windows build (EMUSHIFT_WINDOWS off)")
endif()
