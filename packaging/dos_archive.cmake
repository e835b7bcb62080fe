# EMUSH500.ZIP, the DOS release archive for a BBS file area: EMUSHIFT.COM
# (and the 8086 program in 8086\ when it is built), the manual EMUSHIFT.DOC,
# FILE_ID.DIZ, LICENSE.TXT and README.1ST, all texts in code page 437 with
# CR LF line ends, made from the UTF-8 files in dos/ with the version put
# in. Included from packaging.cmake at the end of the top directory, when
# every program target is known. Sets EMUSHIFT_ZIP to the archive's path and
# EMUSHIFT_DOS_TEXTS to the directory of the texts it is made from.
if(NOT TARGET emushift_com)
  emushift_release_missing(${EMUSHIFT_DOS_ZIP_NAME} "the DOS programs are off (-DEMUSHIFT_DOS=OFF)")
  return()
endif()

set(EMUSHIFT_ZIP ${CMAKE_BINARY_DIR}/${EMUSHIFT_DOS_ZIP_NAME})
set(EMUSHIFT_DOS_TEXTS ${CMAKE_BINARY_DIR}/packaging/dos)
foreach(text EMUSHIFT.DOC FILE_ID.DIZ README.1ST)
  emushift_release_text(${EMUSHIFT_PACKAGING_DIR}/dos/${text} ${EMUSHIFT_DOS_TEXTS}/${text})
endforeach()

set(texts EMUSHIFT.DOC=${EMUSHIFT_DOS_TEXTS}/EMUSHIFT.DOC FILE_ID.DIZ=${EMUSHIFT_DOS_TEXTS}/FILE_ID.DIZ
          README.1ST=${EMUSHIFT_DOS_TEXTS}/README.1ST LICENSE.TXT=${PROJECT_SOURCE_DIR}/LICENSE)
set(files EMUSHIFT.COM=${EMUSHIFT_COM})
set(programs emushift_com)
if(TARGET emushift_com_8086)
  list(APPEND files 8086/EMUSHIFT.COM=${EMUSHIFT_COM_8086})
  list(APPEND programs emushift_com_8086)
else()
  emushift_release_note("${EMUSHIFT_DOS_ZIP_NAME}: no 8086\\EMUSHIFT.COM: Open Watcom was not found")
endif()
emushift_archive(ZIP ${EMUSHIFT_ZIP} TARGET emushift_zip COMMENT "DOS: making ${EMUSHIFT_DOS_ZIP_NAME}"
                 TEXTS ${texts} FILES ${files} DEPENDS ${programs})
