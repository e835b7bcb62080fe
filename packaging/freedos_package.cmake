# EMUSHIFT.ZIP, the package FreeDOS's tools install (FDINST, FDNPKG): its
# metadata APPINFO\EMUSHIFT.LSM, BIN\EMUSHIFT.COM (the 8086 program, which
# runs on every PC, when it is built; else the 80386 one, as the LSM's
# Platforms line says), the manual and the licence in DOC\EMUSHIFT\, and in
# SOURCE\EMUSHIFT\ the version's source as SOURCES.ZIP: FreeDOS packages
# carry their source there, where the tools leave it out on request, and
# zipped, since the tree's names are not all 8.3 names and the tools refuse
# a package member that is not one. Included from packaging.cmake after
# dos_archive.cmake and source_archive.cmake. Sets EMUSHIFT_FREEDOS_ZIP to
# the package's path and EMUSHIFT_FREEDOS_8086 to whether it holds the 8086
# program.
if(NOT TARGET emushift_com)
  emushift_release_missing(${EMUSHIFT_FREEDOS_ZIP_NAME} "the DOS programs are off (-DEMUSHIFT_DOS=OFF)")
  return()
endif()
if(EMUSHIFT_SOURCE_WHY)
  emushift_release_missing(${EMUSHIFT_FREEDOS_ZIP_NAME}
                           "its SOURCE\\EMUSHIFT\\SOURCES.ZIP needs git archive: ${EMUSHIFT_SOURCE_WHY}")
  return()
endif()

set(EMUSHIFT_FREEDOS_ZIP ${CMAKE_BINARY_DIR}/${EMUSHIFT_FREEDOS_ZIP_NAME})
if(TARGET emushift_com_8086)
  set(EMUSHIFT_FREEDOS_8086 ON)
  set(program emushift_com_8086 ${EMUSHIFT_COM_8086})
  set(EMUSHIFT_FREEDOS_PLATFORMS "DOS, FreeDOS; any 8086 or later PC (the 8086 build)")
else()
  set(EMUSHIFT_FREEDOS_8086 OFF)
  set(program emushift_com ${EMUSHIFT_COM})
  set(EMUSHIFT_FREEDOS_PLATFORMS "DOS, FreeDOS; a 386 or later (no 8086 build was made)")
  emushift_release_note(
    "${EMUSHIFT_FREEDOS_ZIP_NAME}: BIN\\EMUSHIFT.COM is the 80386 program: Open Watcom was not found")
endif()
list(GET program 0 target)
list(GET program 1 com)

set(lsm ${CMAKE_BINARY_DIR}/packaging/freedos/EMUSHIFT.LSM)
emushift_release_text(${EMUSHIFT_PACKAGING_DIR}/freedos/EMUSHIFT.LSM ${lsm})
emushift_archive(ZIP ${EMUSHIFT_FREEDOS_ZIP} TARGET emushift_freedos
                 COMMENT "FreeDOS: making ${EMUSHIFT_FREEDOS_ZIP_NAME}"
                 TEXTS APPINFO/EMUSHIFT.LSM=${lsm}
                       DOC/EMUSHIFT/EMUSHIFT.DOC=${EMUSHIFT_DOS_TEXTS}/EMUSHIFT.DOC
                       DOC/EMUSHIFT/LICENSE.TXT=${PROJECT_SOURCE_DIR}/LICENSE
                 FILES BIN/EMUSHIFT.COM=${com} SOURCE/EMUSHIFT/SOURCES.ZIP=${EMUSHIFT_SOURCES_ZIP}
                 DEPENDS ${target} emushift_sources_zip)
