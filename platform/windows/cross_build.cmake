# emushift.exe for x86-64 and for i686, each cross-built in a build directory
# of its own (windows-x86_64/, windows-i686/) with the toolchain file
# mingw-w64.cmake, as part of the normal build. Sets EMUSHIFT_EXE_<arch>,
# EMUSHIFT_SCRDUMP_EXE_<arch> and EMUSHIFT_STUB_EXE_<arch> to the programs'
# paths.
include(ExternalProject)
set(EMUSHIFT_WINDOWS_ARCHES x86_64 i686)
foreach(arch ${EMUSHIFT_WINDOWS_ARCHES})
  set(dir ${CMAKE_BINARY_DIR}/windows-${arch})
  set(EMUSHIFT_EXE_${arch} ${dir}/emushift.exe)
  set(EMUSHIFT_SCRDUMP_EXE_${arch} ${dir}/scrdump.exe)
  set(EMUSHIFT_STUB_EXE_${arch} ${dir}/status_stub.exe)
  ExternalProject_Add(emushift_windows_${arch}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake
               -DEMUSHIFT_MINGW_ARCH=${arch} -DCMAKE_BUILD_TYPE=Release
               -DEMUSHIFT_TESTS=${EMUSHIFT_TESTS}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${EMUSHIFT_EXE_${arch}} ${EMUSHIFT_SCRDUMP_EXE_${arch}}
                     ${EMUSHIFT_STUB_EXE_${arch}}
    INSTALL_COMMAND ""
    # The build checks what it links to (objdump -p) and prints the size.
    TEST_COMMAND "")
endforeach()
