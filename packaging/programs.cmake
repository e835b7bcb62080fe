# The programs a sysop installs, as this build makes them, and of each one
# it does not make, why: programs.txt in the build directory, one line a
# program, "PATH<TAB>WHAT<TAB>WHY" with PATH relative to the build directory
# and WHY empty for a program the build makes. scripts/programs.sh lists
# them with their sizes (scripts/try.sh ends with it). The test programs
# (emushift-8086, the Linux program with the 8086 banner, SCRDUMP.COM) are
# no sysop's. Included at the end of packaging.cmake, when every program
# target is known.
set(lines "")
macro(emushift_program_line path what why)
  string(APPEND lines "${path}\t${what}\t${why}\n")
endmacro()

emushift_program_line(emushift "the Linux program" "")
if(TARGET emushift_com)
  emushift_program_line(EMUSHIFT.COM "the DOS program for the 80386 and later" "")
else()
  emushift_program_line(EMUSHIFT.COM "the DOS program for the 80386 and later"
                        "configured with -DEMUSHIFT_DOS=OFF")
endif()
if(TARGET emushift_com_8086)
  emushift_program_line(dos8086/EMUSHIFT.COM "the DOS program for any PC from the 8088 on" "")
elseif(NOT TARGET emushift_com)
  emushift_program_line(dos8086/EMUSHIFT.COM "the DOS program for any PC from the 8088 on"
                        "configured with -DEMUSHIFT_DOS=OFF")
else()
  emushift_program_line(dos8086/EMUSHIFT.COM "the DOS program for any PC from the 8088 on"
    "Open Watcom not found when configuring (docs/building.md#the-8086-build-and-open-watcom)")
endif()
foreach(arch x86_64 i686)
  if(arch STREQUAL x86_64)
    set(what "the Windows program for 64-bit Windows")
  else()
    set(what "the Windows program for 32-bit Windows")
  endif()
  if(TARGET emushift_windows_${arch})
    emushift_program_line(windows-${arch}/emushift.exe "${what}" "")
  elseif(EMUSHIFT_MINGW64_CXX AND EMUSHIFT_MINGW32_CXX)
    emushift_program_line(windows-${arch}/emushift.exe "${what}"
      "the Windows cross build is off: configure with -DEMUSHIFT_WINDOWS=ON (docs/building.md)")
  else()
    emushift_program_line(windows-${arch}/emushift.exe "${what}"
      "no MinGW-w64 (g++-mingw-w64-x86-64, g++-mingw-w64-i686), and -DEMUSHIFT_WINDOWS=ON (docs/building.md)")
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/programs.txt "${lines}")
