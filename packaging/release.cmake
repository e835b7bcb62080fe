# cmake -DSETTINGS=build/packaging/release-settings.cmake -DOUT=dir -P release.cmake
# The release, as the release target runs it: every artefact the build can
# make, in the emptied directory OUT, and SHA256SUMS (sha256sum -c reads it):
#   emushift-<version>.tar.gz          the source: git archive of HEAD
#   emushift_<version>_<arch>.deb      the Debian package (cpack)
#   emushift-<version>-Linux.tar.gz    the install tree (cpack)
#   EMUSH<digits>.ZIP                  the DOS archive for a BBS file area
#   EMUSHIFT.ZIP                       the FreeDOS package
#   EMUW<digits>.ZIP                   the Windows programs
# The archives are the build's (the target builds them first); the source
# archive and the packages are made here. One line for each artefact made,
# with its size, and for each one that cannot be made, with the reason; a
# step that fails is reported the same way and fails the release at the end.
cmake_minimum_required(VERSION 3.16)
if(NOT SETTINGS OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DSETTINGS=release-settings.cmake -DOUT=dir -P release.cmake")
endif()

set(made "")
set(failed 0)
# An archive the build made (or should have).
set(built_names "")
function(release_built name path)
  set(built_names ${built_names} ${name} PARENT_SCOPE)
  set(built_path_${name} ${path} PARENT_SCOPE)
endfunction()
# What this build cannot make, and why: said as it is.
set(skips "")
function(release_skipped name why)
  set(skips ${skips} ${name} PARENT_SCOPE)
  set(skip_why_${name} ${why} PARENT_SCOPE)
endfunction()
include(${SETTINGS})

if(NOT_A_RELEASE)
  message(FATAL_ERROR "release: ${NOT_A_RELEASE}")
endif()

function(skipped name why)
  message(STATUS "release: skipped ${name}: ${why}")
endfunction()
function(fail name why)
  message(STATUS "release: FAILED ${name}: ${why}")
  math(EXPR count "${failed} + 1")
  set(failed ${count} PARENT_SCOPE)
endfunction()
function(note text)
  message(STATUS "release: note: ${text}")
endfunction()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# ---- The source archive: git archive of HEAD -----------------------------------
set(name ${SOURCE_NAME}.tar.gz)
set(toplevel "")
if(GIT)
  execute_process(COMMAND ${GIT} rev-parse --show-toplevel WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE toplevel OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(toplevel)
  get_filename_component(toplevel ${toplevel} REALPATH)
endif()
get_filename_component(here ${SOURCE_DIR} REALPATH)
if(NOT GIT)
  skipped(${name} "git not found when configuring: the source archive is git archive of HEAD")
elseif(NOT toplevel STREQUAL here)
  skipped(${name} "${SOURCE_DIR} is not a git checkout: the source archive is git archive of HEAD")
else()
  execute_process(COMMAND ${GIT} archive --format=tar.gz --prefix=${SOURCE_NAME}/
                          -o ${OUT}/${name} HEAD
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status ERROR_VARIABLE error)
  if(status)
    file(REMOVE ${OUT}/${name})
    fail(${name} "git archive: ${error}")
  else()
    list(APPEND made ${name})
    execute_process(COMMAND ${GIT} rev-parse --short HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT} tag --points-at HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE tags OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" tags "${tags}")
    if(NOT "v${VERSION}" IN_LIST tags)
      note("${name} is HEAD (${head}), which is not tagged v${VERSION}")
    endif()
    execute_process(COMMAND ${GIT} diff --quiet HEAD -- WORKING_DIRECTORY ${SOURCE_DIR}
                    RESULT_VARIABLE dirty)
    if(dirty)
      note("the working tree has changes HEAD does not: the programs were built with them, the source archive and SOURCES.ZIP are without")
    endif()
  endif()
endif()

# ---- The packages: cpack ------------------------------------------------------------
set(tgz emushift-${VERSION}-Linux.tar.gz)
if(DEB_ARCH)
  set(deb emushift_${VERSION}_${DEB_ARCH}.deb)
  set(generators "DEB;TGZ")
else()
  set(deb "emushift_${VERSION}_<arch>.deb")
  skipped(${deb} "dpkg not found when configuring: CPack takes the .deb's architecture from dpkg")
  set(generators TGZ)
endif()
set(packages ${tgz})
if(DEB_ARCH)
  list(PREPEND packages ${deb})
endif()
if(NOT EXISTS ${CPACK_CONFIG})
  foreach(package ${packages})
    fail(${package} "no ${CPACK_CONFIG}")
  endforeach()
else()
  set(scratch ${OUT}/_cpack)
  execute_process(COMMAND ${CPACK} -G "${generators}" --config ${CPACK_CONFIG} -B ${scratch}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  foreach(package ${packages})
    if(status OR NOT EXISTS ${scratch}/${package})
      string(STRIP "${output}" output)
      fail(${package} "cpack -G ${generators}: ${output}")
    else()
      file(RENAME ${scratch}/${package} ${OUT}/${package})
      list(APPEND made ${package})
    endif()
  endforeach()
  file(REMOVE_RECURSE ${scratch})
endif()

# ---- The build's archives -------------------------------------------------------------
foreach(name ${built_names})
  set(path ${built_path_${name}})
  if(EXISTS ${path})
    file(COPY_FILE ${path} ${OUT}/${name})
    list(APPEND made ${name})
  else()
    fail(${name} "${path} is not there: build the release target, which builds it first")
  endif()
endforeach()
foreach(name ${skips})
  skipped(${name} "${skip_why_${name}}")
endforeach()

# ---- SHA256SUMS, as sha256sum writes it ----------------------------------------------
list(SORT made)
set(sums "")
foreach(name ${made})
  file(SHA256 ${OUT}/${name} hash)
  string(APPEND sums "${hash}  ${name}\n")
  file(SIZE ${OUT}/${name} size)
  message(STATUS "release: made ${name} (${size} bytes)")
endforeach()
file(WRITE ${OUT}/SHA256SUMS "${sums}")
list(LENGTH made count)
message(STATUS "release: ${count} artefacts and SHA256SUMS in ${OUT}")
if(failed)
  message(FATAL_ERROR "release: ${failed} artefacts failed")
endif()
