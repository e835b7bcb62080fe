# The source archives of the version, made by git archive from the commit
# checked out: emushift-5.0.0.tar.gz for the release and SOURCES.ZIP for the
# FreeDOS package, each under the directory emushift-5.0.0/. Both are made
# on every build (git archive takes a fraction of a second) and replaced
# only when their bytes change. Included from packaging.cmake. Without git,
# or outside a git checkout of this tree, there are none: EMUSHIFT_SOURCE_WHY
# then says why, and EMUSHIFT_SOURCE_TARBALL and EMUSHIFT_SOURCES_ZIP are
# unset.
set(EMUSHIFT_SOURCE_WHY "")
find_program(EMUSHIFT_GIT git)
if(NOT EMUSHIFT_GIT)
  set(EMUSHIFT_SOURCE_WHY "git not found")
else()
  execute_process(COMMAND ${EMUSHIFT_GIT} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed
                  ERROR_VARIABLE error)
  # The tree must be a checkout of its own, not a copy inside another one.
  get_filename_component(top "${top}" REALPATH)
  get_filename_component(here ${PROJECT_SOURCE_DIR} REALPATH)
  if(failed OR NOT top STREQUAL here)
    set(EMUSHIFT_SOURCE_WHY "the source tree is not a git checkout")
    # git's own word, when it has one (a checkout of another owner, say).
    string(REGEX MATCH "^[^\n]+" error "${error}")
    if(error AND NOT error MATCHES "not a git repository")
      string(REPLACE ";" "," error "${error}")
      string(APPEND EMUSHIFT_SOURCE_WHY " (git: ${error})")
    endif()
  endif()
endif()

set(name emushift-${EMUSHIFT_VERSION}.tar.gz)
if(EMUSHIFT_SOURCE_WHY)
  emushift_release_missing(${name} "${EMUSHIFT_SOURCE_WHY}")
  return()
endif()

# One target for each, with the archive as its byproduct.
function(emushift_git_archive target format out)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -DGIT=${EMUSHIFT_GIT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DFORMAT=${format} -DPREFIX=emushift-${EMUSHIFT_VERSION}/ -DOUT=${out}
            -P ${EMUSHIFT_PACKAGING_DIR}/git_archive.cmake
    BYPRODUCTS ${out}
    COMMENT "Source: ${out}"
    VERBATIM)
endfunction()
set(EMUSHIFT_SOURCE_TARBALL ${CMAKE_BINARY_DIR}/${name})
emushift_git_archive(emushift_source_tarball tar.gz ${EMUSHIFT_SOURCE_TARBALL})
emushift_release_artefact(${EMUSHIFT_SOURCE_TARBALL} emushift_source_tarball)
set(EMUSHIFT_SOURCES_ZIP ${CMAKE_BINARY_DIR}/packaging/SOURCES.ZIP)
emushift_git_archive(emushift_sources_zip zip ${EMUSHIFT_SOURCES_ZIP})
