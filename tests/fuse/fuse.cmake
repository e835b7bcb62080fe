# The FUSE lane: the scenario table and the kill table with the program's
# directories on a FUSE file system of the tests' own whose reads come short
# (at most 1, 16 and 64 bytes), one ctest for each cap. Included from
# tests/CMakeLists.txt, after the crash tests. The sanitizers' build leaves
# it out: under them the short reads are the test platform's (the
# ShortReads table), and a kill table of several minutes runs once.
if(EMUSHIFT_SANITIZE)
  return()
endif()
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(FUSE3 QUIET IMPORTED_TARGET fuse3)
endif()
set(EMUSHIFT_SHORTREAD_FS "")
if(FUSE3_FOUND)
  add_executable(emushift_shortread_fs ${CMAKE_CURRENT_LIST_DIR}/shortread_fs.cpp)
  target_link_libraries(emushift_shortread_fs PRIVATE PkgConfig::FUSE3)
  target_compile_options(emushift_shortread_fs PRIVATE ${EMUSHIFT_WARNINGS})
  set(EMUSHIFT_SHORTREAD_FS $<TARGET_FILE:emushift_shortread_fs>)
endif()
# Each cap with the drop files of the kill table it takes: a read of a byte
# at a time makes every read a point of the table, too many on the large ones.
set(EMUSHIFT_FUSE_TEXTS_1 small)
set(EMUSHIFT_FUSE_TEXTS_16 small,small-bare-lf,long-code-line)
set(EMUSHIFT_FUSE_TEXTS_64 small,small-bare-lf,long-code-line)
foreach(cap 1 16 64)
  add_test(NAME emushift_fuse_lane_${cap}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/fuse_lane.sh ${cap} ${EMUSHIFT_FUSE_TEXTS_${cap}}
                   "${EMUSHIFT_SHORTREAD_FS}" $<TARGET_FILE:emushift_tests>
                   $<TARGET_FILE:emushift_linux_crash_tests>)
  # The kill table keeps every processor busy, as it does on tmpfs.
  set_tests_properties(emushift_fuse_lane_${cap} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200
                       PROCESSORS ${EMUSHIFT_PROCESSORS})
endforeach()
