# The Windows console program emushift.exe, in a build configured with the
# toolchain file mingw-w64.cmake; with the tests on, also scrdump.exe, which
# the Wine tests use to read the console back, and status_stub.exe, the
# door batch test's stand-in EMUSHIFT. Included from the top
# CMakeLists.txt in place of the Linux and DOS targets.

# Nothing beyond what every Windows has: the C and C++ runtimes linked in,
# KERNEL32 and msvcrt the only DLLs; unused functions dropped.
# (Not -fdata-sections: the PE linker puts zeroed data split so into .data.)
set(EMUSHIFT_WINDOWS_COMPILE -ffunction-sections)
set(EMUSHIFT_WINDOWS_LINK -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections)

emushift_core(emushift_core ${EMUSHIFT_HOSTED_BUFFERS})
target_compile_options(emushift_core PRIVATE ${EMUSHIFT_WINDOWS_COMPILE})

add_executable(emushift
  frame/banner.cpp
  platform/windows/console_screen.cpp platform/windows/os_windows.cpp
  platform/windows/win32_files.cpp
  platform/hosted/commit_close.cpp platform/hosted/cp437.cpp platform/hosted/dos5_probes.cpp
  platform/hosted/dos_names.cpp platform/hosted/run_lock.cpp platform/hosted/screen_direct.cpp
  platform/hosted/screen_model.cpp platform/hosted/screen_video.cpp)
target_link_libraries(emushift PRIVATE emushift_core)
target_compile_options(emushift PRIVATE ${EMUSHIFT_WARNINGS} ${EMUSHIFT_CORE_FLAGS}
                       ${EMUSHIFT_WINDOWS_COMPILE})
target_link_options(emushift PRIVATE ${EMUSHIFT_WINDOWS_LINK})

if(EMUSHIFT_TESTS)
  add_executable(scrdump tests/wine/scrdump.cpp platform/hosted/cp437.cpp)
  target_include_directories(scrdump PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(scrdump PRIVATE ${EMUSHIFT_WARNINGS} ${EMUSHIFT_CORE_FLAGS})
  target_link_options(scrdump PRIVATE ${EMUSHIFT_WINDOWS_LINK})
  # The stand-in EMUSHIFT.EXE the door batch test runs its batches against.
  add_executable(status_stub tests/batches/status_stub.cpp)
  target_compile_options(status_stub PRIVATE ${EMUSHIFT_WARNINGS})
  target_link_options(status_stub PRIVATE ${EMUSHIFT_WINDOWS_LINK})
endif()

add_custom_command(TARGET emushift POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXE=$<TARGET_FILE:emushift>
          -DCMAKE_SYSTEM_PROCESSOR=${CMAKE_SYSTEM_PROCESSOR}
          -P ${PROJECT_SOURCE_DIR}/platform/windows/check_imports.cmake
  VERBATIM)
