# EMUSHIFT.ZIP, the FreeDOS package (for FDINST and FDNPKG), in
# freedos/ of the build directory. FreeDOS unpacks a package into its own
# directory (%DOSDIR%), so every member is an 8.3 name under the usual
# directories, the package named by its LSM:
#   APPINFO\EMUSHIFT.LSM          the package's description (Begin3 ... End)
#   BIN\EMUSHIFT.COM              the 8086 program when Open Watcom built it,
#                                 else the 80386 one (the LSM says which)
#   DOC\EMUSHIFT\EMUSHIFT.DOC     the manual, LICENSE.TXT, README.TXT (this
#                                 package's own notes)
#   SOURCE\EMUSHIFT\SOURCES.ZIP   git archive of HEAD: the source tree keeps its
#                                 long names inside a zip, as FreeDOS packages
#                                 keep their sources (FDNPKG leaves SOURCE\ out
#                                 on request)
# The texts are DOS texts (code page 437, CR LF). Included from
# packaging.cmake after dos_archive.cmake. Sets EMUSHIFT_FREEDOS_ZIP, its
# path, and EMUSHIFT_FREEDOS_COM, the program it holds.
set(name EMUSHIFT.ZIP)
set(EMUSHIFT_FREEDOS_DIR ${CMAKE_BINARY_DIR}/freedos)
set(EMUSHIFT_FREEDOS_ZIP ${EMUSHIFT_FREEDOS_DIR}/${name})
if(NOT TARGET emushift_com)
  emushift_release_skipped(${name} "configured with -DEMUSHIFT_DOS=OFF: no EMUSHIFT.COM")
  return()
endif()
if(NOT EMUSHIFT_ZIP_PROGRAM)
  emushift_release_skipped(${name} "zip (Info-ZIP) not found when configuring")
  return()
endif()
if(NOT EMUSHIFT_GIT_CHECKOUT)
  emushift_release_skipped(${name}
    "the source tree is not a git checkout: SOURCE\\EMUSHIFT\\SOURCES.ZIP is git archive of HEAD")
  return()
endif()

if(TARGET emushift_com_8086)
  set(EMUSHIFT_FREEDOS_COM ${EMUSHIFT_COM_8086})
  set(EMUSHIFT_FREEDOS_CPU 8086)
  set(EMUSHIFT_FREEDOS_NEEDS "it runs on any PC, from the 8088 on.")
  set(EMUSHIFT_FREEDOS_SUMMARY "8086 build (any PC), for the batch files around BBS doors")
else()
  set(EMUSHIFT_FREEDOS_COM ${EMUSHIFT_COM})
  set(EMUSHIFT_FREEDOS_CPU 80386)
  set(EMUSHIFT_FREEDOS_NEEDS
      "it needs an 80386 or later (the 8086 program was not built for this package).")
  set(EMUSHIFT_FREEDOS_SUMMARY "80386 build (386 or later), for the batch files around doors")
endif()
set(texts ${EMUSHIFT_TEXTS_DIR}/freedos)
configure_file(${EMUSHIFT_PACKAGING_DIR}/freedos/EMUSHIFT.LSM ${texts}/EMUSHIFT.LSM @ONLY)
configure_file(${EMUSHIFT_PACKAGING_DIR}/freedos/README.TXT ${texts}/README.TXT @ONLY)

# SOURCES.ZIP is made again at every build and replaces the one there only
# when HEAD's tree differs, so that the package follows the commits.
set(sources ${EMUSHIFT_FREEDOS_DIR}/SOURCES.ZIP)
add_custom_target(emushift_freedos_sources
  COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUT=${sources} -P ${EMUSHIFT_PACKAGING_DIR}/git_sources.cmake
  BYPRODUCTS ${sources}
  COMMENT "FreeDOS: SOURCES.ZIP from git archive HEAD"
  VERBATIM)

set(stage ${EMUSHIFT_FREEDOS_DIR}/stage)
set(members APPINFO/EMUSHIFT.LSM BIN/EMUSHIFT.COM DOC/EMUSHIFT/EMUSHIFT.DOC
            DOC/EMUSHIFT/LICENSE.TXT DOC/EMUSHIFT/README.TXT SOURCE/EMUSHIFT/SOURCES.ZIP)
# The files alone, without directory entries (FDNPKG makes the directories
# and skips such entries); -k gives DOS names and attributes, -X leaves out
# Unix extras; one date, the release's, on every member.
add_custom_command(
  OUTPUT ${EMUSHIFT_FREEDOS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${EMUSHIFT_FREEDOS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/APPINFO ${stage}/BIN ${stage}/DOC/EMUSHIFT
          ${stage}/SOURCE/EMUSHIFT
  COMMAND emushift_dostext ${texts}/EMUSHIFT.LSM ${stage}/APPINFO/EMUSHIFT.LSM
  COMMAND ${CMAKE_COMMAND} -E copy ${EMUSHIFT_FREEDOS_COM} ${stage}/BIN/EMUSHIFT.COM
  COMMAND emushift_dostext ${EMUSHIFT_DOS_TEXTS}/EMUSHIFT.DOC ${stage}/DOC/EMUSHIFT/EMUSHIFT.DOC
  COMMAND emushift_dostext ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/DOC/EMUSHIFT/LICENSE.TXT
  COMMAND emushift_dostext ${texts}/README.TXT ${stage}/DOC/EMUSHIFT/README.TXT
  COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${stage}/SOURCE/EMUSHIFT/SOURCES.ZIP
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
          touch -d ${EMUSHIFT_DATE_TOUCH} ${members}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
          ${EMUSHIFT_ZIP_PROGRAM} -q -9 -k -X ${EMUSHIFT_FREEDOS_ZIP} ${members}
  DEPENDS ${texts}/EMUSHIFT.LSM ${texts}/README.TXT ${EMUSHIFT_DOS_TEXTS}/EMUSHIFT.DOC
          ${PROJECT_SOURCE_DIR}/LICENSE ${EMUSHIFT_FREEDOS_COM} ${sources} emushift_dostext
          ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "FreeDOS: making freedos/${name}"
  VERBATIM)
add_custom_target(emushift_freedos ALL DEPENDS ${EMUSHIFT_FREEDOS_ZIP})
add_dependencies(emushift_freedos emushift_freedos_sources emushift_com)
if(TARGET emushift_com_8086)
  add_dependencies(emushift_freedos emushift_com_8086)
endif()
emushift_release_built(${name} ${EMUSHIFT_FREEDOS_ZIP})
