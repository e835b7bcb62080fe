# Makes the release: run with cmake -P by the release target (release.cmake)
# and by the release test, with PLAN (the plan file release.cmake wrote), OUT
# (the release directory, made anew), STAGING (cpack's directory) and
# optionally LOG (a file that gets what it prints). The archives must be
# built already; cpack makes the .deb and the tarball here. Prints each
# artefact with its size, then a line for each one this build could not make
# and a line for each note on what one holds.
include(${PLAN})
file(REMOVE_RECURSE ${OUT} ${STAGING})
file(MAKE_DIRECTORY ${OUT})
if(LOG)
  file(WRITE ${LOG} "")
endif()

function(say line)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")
  if(LOG)
    file(APPEND ${LOG} "${line}\n")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                        -B ${STAGING}
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()
# (cpack's own .sha256 files are left out: SHA256SUMS covers every file.)
file(GLOB packages ${STAGING}/*.deb ${STAGING}/*.tar.gz)
foreach(file ${files} ${packages})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is not there: build the release target, which makes it first")
  endif()
  file(COPY ${file} DESTINATION ${OUT})
endforeach()

file(GLOB names RELATIVE ${OUT} ${OUT}/*)
list(SORT names)
set(sums "")
set(lines "")
foreach(name ${names})
  file(SHA256 ${OUT}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
  file(SIZE ${OUT}/${name} size)
  string(LENGTH "${size}" length)
  math(EXPR pad "9 - ${length}")
  string(REPEAT " " ${pad} pad)
  list(APPEND lines "${pad}${size} bytes  ${name}")
endforeach()
file(WRITE ${OUT}/SHA256SUMS "${sums}")

say("EMUSHIFT ${EMUSHIFT_VERSION}: the release in ${OUT}")
foreach(line ${lines})
  say("${line}")
endforeach()
say("  and SHA256SUMS (check with: sha256sum -c SHA256SUMS)")
foreach(line ${missing} ${notes})
  say("${line}")
endforeach()

# The source archives hold the commit, not the working tree.
if(EMUSHIFT_GIT)
  execute_process(COMMAND ${EMUSHIFT_GIT} -C ${PROJECT_SOURCE_DIR} rev-parse --short HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${EMUSHIFT_GIT} -C ${PROJECT_SOURCE_DIR} status --porcelain
                          --untracked-files=no
                  OUTPUT_VARIABLE changes ERROR_QUIET)
  if(commit)
    set(line "Source: the tree of commit ${commit}")
    if(changes)
      string(APPEND line "; the working tree's uncommitted changes are not in it")
    endif()
    say("${line}")
  endif()
endif()
