# The release target: cmake --build <dir> --target release makes every
# artefact this build can make (the .deb and the tarball by cpack, the
# archives of archives.cmake, the source archive) in <dir>/release/, with
# their SHA256SUMS, and says in one line each what it could not make and
# why (its lines kept in <dir>/release.txt). Included from packaging.cmake last, after include(CPack); the plan
# file it writes tells make_release.cmake what there is to collect.
get_property(files GLOBAL PROPERTY EMUSHIFT_RELEASE_FILES)
get_property(targets GLOBAL PROPERTY EMUSHIFT_RELEASE_TARGETS)
get_property(missing GLOBAL PROPERTY EMUSHIFT_RELEASE_MISSING)
get_property(notes GLOBAL PROPERTY EMUSHIFT_RELEASE_NOTES)

set(EMUSHIFT_RELEASE_PLAN ${CMAKE_BINARY_DIR}/packaging/release-plan.cmake)
set(plan "# Written by release.cmake: what the release of this build holds.\n")
foreach(var CMAKE_CPACK_COMMAND CMAKE_BINARY_DIR EMUSHIFT_VERSION EMUSHIFT_GIT PROJECT_SOURCE_DIR
            files missing notes)
  string(APPEND plan "set(${var} [==[${${var}}]==])\n")
endforeach()
file(WRITE ${EMUSHIFT_RELEASE_PLAN}.new "${plan}")
configure_file(${EMUSHIFT_RELEASE_PLAN}.new ${EMUSHIFT_RELEASE_PLAN} COPYONLY)

# The command that makes the release in the directory out, cpack working in
# the directory staging, what it prints kept in the file log as well (the
# tests make a release of their own).
function(emushift_release_command var out staging log)
  set(${var} ${CMAKE_COMMAND} -DPLAN=${EMUSHIFT_RELEASE_PLAN} -DOUT=${out} -DSTAGING=${staging}
      -DLOG=${log} -P ${EMUSHIFT_PACKAGING_DIR}/make_release.cmake PARENT_SCOPE)
endfunction()
emushift_release_command(command ${CMAKE_BINARY_DIR}/release ${CMAKE_BINARY_DIR}/release-staging
                         ${CMAKE_BINARY_DIR}/release.txt)
add_custom_target(release
  COMMAND ${command}
  COMMENT "Release: collecting the artefacts in ${CMAKE_BINARY_DIR}/release"
  USES_TERMINAL
  VERBATIM)
# The programs the packages install, and every archive.
add_dependencies(release emushift ${targets})
foreach(program emushift_com emushift_com_8086)
  if(TARGET ${program})
    add_dependencies(release ${program})
  endif()
endforeach()
