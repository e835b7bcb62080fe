# CPack pre-build script: turns the staged install into Debian's layout
# before the .deb is made: the manual page and the changelog compressed
# (gzip -9n, so that the package does not change with the build time),
# the licence kept in the copyright file only, and a lintian override for
# the one tag a static-pie program draws. Other generators keep the
# plain install.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${root}/${CPACK_EMUSHIFT_DOCDIR}")

find_program(gzip gzip REQUIRED)
function(compress file)
  execute_process(COMMAND ${gzip} -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endfunction()

compress("${root}/${CPACK_EMUSHIFT_MANDIR}/man1/emushift.1")
file(COPY_FILE "${CPACK_EMUSHIFT_CHANGELOG}" "${docdir}/changelog")
compress("${docdir}/changelog")
file(REMOVE "${docdir}/LICENSE")

# A static-pie program has a dynamic section without NEEDED entries, which
# lintian takes for a shared library that lacks them; static on purpose.
file(WRITE "${root}/share/lintian/overrides/emushift"
     "# Linked statically on purpose (static-pie): a start skips the dynamic loader.\n"
     "emushift: shared-library-lacks-prerequisites [usr/bin/emushift]\n")
