# CMake toolchain file: cross-compiling for Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64, g++-mingw-w64-i686). EMUSHIFT_MINGW_ARCH picks the
# target: x86_64 (the default) or i686.
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=platform/windows/mingw-w64.cmake
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=platform/windows/mingw-w64.cmake \
#         -DEMUSHIFT_MINGW_ARCH=i686
set(CMAKE_SYSTEM_NAME Windows)
if(NOT EMUSHIFT_MINGW_ARCH)
  set(EMUSHIFT_MINGW_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${EMUSHIFT_MINGW_ARCH})
# The compiler checks run in projects of their own: hand them the choice.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES EMUSHIFT_MINGW_ARCH)
set(CMAKE_CXX_COMPILER ${EMUSHIFT_MINGW_ARCH}-w64-mingw32-g++)
set(CMAKE_RC_COMPILER ${EMUSHIFT_MINGW_ARCH}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${EMUSHIFT_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
