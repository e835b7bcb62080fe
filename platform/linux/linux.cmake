# How the Linux programs are linked: a static-pie executable, on musl when
# its gcc specs file is installed (musl-tools) and on glibc otherwise. The
# program calls no C++ library and only a few POSIX functions, yet glibc's
# static start-up (locale, iconv, the static dlopen, printf) alone is some
# 650 KB stripped; on musl the whole program stays under 64 KB. Position
# independent, so that the shipped binary keeps address randomisation.
# Included from CMakeLists.txt; defines emushift_linux_link(target) and
# emushift_linux_size_check(target).

string(REPLACE "-gnu" "-musl" EMUSHIFT_MUSL_TRIPLE "${CMAKE_LIBRARY_ARCHITECTURE}")
find_file(EMUSHIFT_MUSL_SPECS musl-gcc.specs
  PATHS /usr/lib/${EMUSHIFT_MUSL_TRIPLE} /usr/lib/musl/lib /usr/local/musl/lib NO_DEFAULT_PATH)
option(EMUSHIFT_MUSL "Link the Linux programs against musl when it is installed" ON)

# Unused functions and data go at link time, and the relocations are made
# read-only before main runs. The code and the read-only data share their
# pages (no separate-code): a run of a few milliseconds maps and faults in
# fewer of them, and the file is smaller.
set(EMUSHIFT_LINUX_COMPILE -ffunction-sections -fdata-sections)
set(EMUSHIFT_LINUX_LINK -Wl,--gc-sections -Wl,-z,relro -Wl,-z,now -Wl,-z,noseparate-code)

if(EMUSHIFT_SANITIZE)
  # The sanitizer runtimes need glibc's dynamic loader.
  set(EMUSHIFT_LINUX_MODE dynamic)
elseif(EMUSHIFT_MUSL AND EMUSHIFT_MUSL_SPECS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(EMUSHIFT_LINUX_MODE musl)
else()
  set(EMUSHIFT_LINUX_MODE glibc)
endif()
message(STATUS "Linux programs: ${EMUSHIFT_LINUX_MODE}")

if(EMUSHIFT_LINUX_MODE STREQUAL "musl")
  get_filename_component(musl_lib ${EMUSHIFT_MUSL_SPECS} DIRECTORY)
  # musl's own headers in place of glibc's. Single-threaded, so local
  # statics need no guard (which would call into the C++ library).
  set(musl_compile -specs=${EMUSHIFT_MUSL_SPECS} -fno-threadsafe-statics)
  # The installed program is kept under 64 KB: nothing throws, so no unwind
  # tables (a tenth of it); and -O2, not -O3, whose inlining and unrolling
  # grew the code by a third for no time a run can measure (the file calls
  # are the cost), with -O3's loop vectorising kept: the scans of a big drop
  # file's blocks (textio.cpp) take a third longer without it.
  list(APPEND EMUSHIFT_LINUX_COMPILE ${musl_compile} -fno-asynchronous-unwind-tables
       "$<$<CONFIG:Release>:-O2;-fvect-cost-model=dynamic>")

  emushift_core(emushift_core_musl ${EMUSHIFT_HOSTED_BUFFERS})
  target_compile_options(emushift_core_musl PRIVATE ${EMUSHIFT_LINUX_COMPILE})
  add_library(emushift_hosted_musl STATIC ${EMUSHIFT_HOSTED_SOURCES})
  target_include_directories(emushift_hosted_musl PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(emushift_hosted_musl PRIVATE ${EMUSHIFT_WARNINGS} ${EMUSHIFT_CORE_FLAGS}
                         ${EMUSHIFT_LINUX_COMPILE})

  # musl's specs start a program with Scrt1.o and hand the linker a dynamic
  # loader; a static-pie one needs the self-relocating rcrt1.o and none, so
  # the start files and the linker's mode are named here.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtbeginS.o
                  OUTPUT_VARIABLE crt_begin OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtendS.o
                  OUTPUT_VARIABLE crt_end OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND EMUSHIFT_LINUX_LINK ${musl_compile} -static-pie -nostartfiles
       -Wl,-static,-pie,--no-dynamic-linker,-z,text ${musl_lib}/rcrt1.o ${musl_lib}/crti.o ${crt_begin})
  set(EMUSHIFT_LINUX_LIBRARIES emushift_core_musl emushift_hosted_musl ${crt_end}
      ${musl_lib}/crtn.o)
else()
  set(EMUSHIFT_LINUX_LIBRARIES emushift_core emushift_hosted)
  if(EMUSHIFT_LINUX_MODE STREQUAL "glibc")
    list(APPEND EMUSHIFT_LINUX_LINK -static-pie)
  endif()
endif()

# Builds target (an executable of the Linux platform) the way this file
# chose, against the Linux build of the core.
function(emushift_linux_link target)
  if(EMUSHIFT_LINUX_MODE STREQUAL "musl")
    # The heap for musl's opendir, linked as an object so that it is there
    # before the C library's allocator would be taken (musl_heap.cpp).
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/linux/musl_heap.cpp)
  endif()
  target_compile_options(${target} PRIVATE ${EMUSHIFT_LINUX_COMPILE})
  target_link_options(${target} PRIVATE ${EMUSHIFT_LINUX_LINK})
  target_link_libraries(${target} PRIVATE ${EMUSHIFT_LINUX_LIBRARIES})
endfunction()

# On musl, checks after each link that target, stripped as it is installed
# (packaging.cmake), stays within 64 KB: the stripped copy is written beside
# it as target.stripped, and the build prints its size.
function(emushift_linux_size_check target)
  if(NOT EMUSHIFT_LINUX_MODE STREQUAL "musl")
    return()
  endif()
  set(stripped ${CMAKE_BINARY_DIR}/${target}.stripped)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note -o ${stripped}
            $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -DCOM=${stripped} "-DLABEL=${target} (installed, stripped)" -DLIMIT=65536
            -P ${PROJECT_SOURCE_DIR}/platform/dos/check_size.cmake
    VERBATIM)
endfunction()
