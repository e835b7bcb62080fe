# The release target: cmake --build build --target release builds what the
# release needs and runs release.cmake, which puts every artefact this build
# can make into release/ of the build directory, with SHA256SUMS, and says of
# each one it cannot make why. Included at the end of packaging.cmake, when
# every archive rule has named its artefact. The settings release.cmake reads
# are written to packaging/release-settings.cmake; the release test runs it
# with them into a directory of its own.
set(EMUSHIFT_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
set(EMUSHIFT_RELEASE_SETTINGS ${EMUSHIFT_TEXTS_DIR}/release-settings.cmake)
set(EMUSHIFT_RELEASE_SCRIPT ${EMUSHIFT_PACKAGING_DIR}/release.cmake)

# The .deb's name carries Debian's name of the architecture, which CPack
# asks dpkg for.
find_program(EMUSHIFT_DPKG dpkg)
set(EMUSHIFT_DEB_ARCH "")
if(EMUSHIFT_DPKG)
  execute_process(COMMAND ${EMUSHIFT_DPKG} --print-architecture OUTPUT_VARIABLE EMUSHIFT_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

get_property(records GLOBAL PROPERTY EMUSHIFT_RELEASE_RECORDS)
set(why_not "")
if(EMUSHIFT_SANITIZE)
  set(why_not "this build has the sanitizers on (-DEMUSHIFT_SANITIZE=ON): a release is built without")
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  set(why_not "this build's type is ${CMAKE_BUILD_TYPE}: a release is a Release build")
endif()
file(WRITE ${EMUSHIFT_RELEASE_SETTINGS}
"# Written by packaging/release_rules.cmake: what release.cmake makes the release from.
set(VERSION [==[${EMUSHIFT_VERSION}]==])
set(SOURCE_NAME [==[${EMUSHIFT_SOURCE_NAME}]==])
set(SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])
set(GIT [==[${GIT_EXECUTABLE}]==])
set(CPACK [==[${CMAKE_CPACK_COMMAND}]==])
set(CPACK_CONFIG [==[${CMAKE_BINARY_DIR}/CPackConfig.cmake]==])
set(DEB_ARCH [==[${EMUSHIFT_DEB_ARCH}]==])
set(NOT_A_RELEASE [==[${why_not}]==])
${records}")

# What this build's release must make (the release test holds it to that).
set(EMUSHIFT_RELEASE_EXPECTED emushift-${EMUSHIFT_VERSION}-Linux.tar.gz)
if(EMUSHIFT_DEB_ARCH)
  list(APPEND EMUSHIFT_RELEASE_EXPECTED emushift_${EMUSHIFT_VERSION}_${EMUSHIFT_DEB_ARCH}.deb)
endif()
if(EMUSHIFT_GIT_CHECKOUT)
  list(APPEND EMUSHIFT_RELEASE_EXPECTED ${EMUSHIFT_SOURCE_NAME}.tar.gz)
endif()
get_property(built GLOBAL PROPERTY EMUSHIFT_RELEASE_BUILT)
list(APPEND EMUSHIFT_RELEASE_EXPECTED ${built})

# What the archives and the packages hold, so that the release is made from
# an up-to-date build.
set(needs emushift)
foreach(target emushift_com emushift_com_8086 emushift_zip emushift_freedos emushift_windows_zip)
  if(TARGET ${target})
    list(APPEND needs ${target})
  endif()
endforeach()
add_custom_target(release
  COMMAND ${CMAKE_COMMAND} -DSETTINGS=${EMUSHIFT_RELEASE_SETTINGS} -DOUT=${EMUSHIFT_RELEASE_DIR}
          -P ${EMUSHIFT_RELEASE_SCRIPT}
  COMMENT "Release: every artefact this build can make, in ${EMUSHIFT_RELEASE_DIR}"
  USES_TERMINAL
  VERBATIM)
add_dependencies(release ${needs})
