# What the release archives share: dostext, which makes their DOS texts; a
# function that stages and zips one archive; and the release's list of
# artefacts and of what this build cannot make, which release.cmake reads.
# Included from packaging.cmake before the archives.
find_program(EMUSHIFT_ZIP_PROGRAM zip)
set(EMUSHIFT_ARCHIVES_CMAKE ${CMAKE_CURRENT_LIST_FILE})

add_executable(emushift_dostext ${EMUSHIFT_PACKAGING_DIR}/dostext.cpp
               ${PROJECT_SOURCE_DIR}/platform/hosted/cp437.cpp)
target_include_directories(emushift_dostext PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(emushift_dostext PRIVATE ${EMUSHIFT_WARNINGS})

# The title of EMUSHIFT.DOC's frame: "EMUSHIFT 5.0" centred in its 77 columns.
set(title "EMUSHIFT ${EMUSHIFT_VERSION_SHORT}")
string(LENGTH "${title}" length)
math(EXPR left "(77 - ${length}) / 2")
math(EXPR right "77 - ${length} - ${left}")
string(REPEAT " " ${left} left)
string(REPEAT " " ${right} right)
set(EMUSHIFT_DOC_TITLE "${left}${title}${right}")

# Copies the UTF-8 text source to out with every @NAME@ in it replaced by
# the variable's value (the version's forms, the maintainer, the site).
function(emushift_release_text source out)
  configure_file(${source} ${out} @ONLY)
endfunction()

# Adds to the release the artefact at path, made by target.
function(emushift_release_artefact path target)
  set_property(GLOBAL APPEND PROPERTY EMUSHIFT_RELEASE_FILES ${path})
  set_property(GLOBAL APPEND PROPERTY EMUSHIFT_RELEASE_TARGETS ${target})
endfunction()

# Records that this build cannot make the artefact name, and why; the
# release says so in one line.
function(emushift_release_missing name why)
  set_property(GLOBAL APPEND PROPERTY EMUSHIFT_RELEASE_MISSING "${name}: not made: ${why}")
endfunction()

# Records a line the release prints about what an artefact holds.
function(emushift_release_note text)
  set_property(GLOBAL APPEND PROPERTY EMUSHIFT_RELEASE_NOTES "${text}")
endfunction()

# emushift_archive(ZIP <path> TARGET <name> COMMENT <text>
#                  [TEXTS <member>=<UTF-8 source>...] [FILES <member>=<file>...]
#                  [DEPENDS <target>...])
# Makes the zip archive ZIP from a staging directory of its own, in the
# target TARGET (built by default when zip is there): each text a DOS text
# made by dostext (code page 437, CR LF), each file copied as it is; members
# named with / between directories. Every member has the release date, so
# that the archive depends on its contents only. Without zip there is no
# such target, and the release says so.
function(emushift_archive)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "ZIP;TARGET;COMMENT" "TEXTS;FILES;DEPENDS")
  get_filename_component(name ${arg_ZIP} NAME)
  if(NOT EMUSHIFT_ZIP_PROGRAM)
    message(WARNING "zip not found: ${name} is not made")
    emushift_release_missing(${name} "zip not found")
    return()
  endif()
  get_filename_component(stage ${arg_ZIP} NAME_WE)
  set(stage ${CMAKE_BINARY_DIR}/stage/${stage})
  # zip adds to an archive that is there: each build starts a new one.
  set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${arg_ZIP} ${stage})
  set(members)
  set(inputs)
  foreach(kind TEXTS FILES)
    foreach(pair ${arg_${kind}})
      string(REPLACE "=" ";" pair ${pair})
      list(GET pair 0 member)
      list(GET pair 1 source)
      get_filename_component(dir ${stage}/${member} DIRECTORY)
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${dir})
      if(kind STREQUAL TEXTS)
        list(APPEND commands COMMAND emushift_dostext ${source} ${stage}/${member})
      else()
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${source} ${stage}/${member})
      endif()
      list(APPEND members ${member})
      list(APPEND inputs ${source})
    endforeach()
  endforeach()
  # -k gives DOS names and attributes, -X leaves out Unix extras.
  add_custom_command(
    OUTPUT ${arg_ZIP}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} touch -d ${EMUSHIFT_RELEASE_DATE}T12:00:00 ${members}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${EMUSHIFT_ZIP_PROGRAM} -q -9 -k -X ${arg_ZIP}
            ${members}
    DEPENDS ${inputs} emushift_dostext ${arg_DEPENDS} ${EMUSHIFT_ARCHIVES_CMAKE}
    COMMENT "${arg_COMMENT}"
    VERBATIM)
  add_custom_target(${arg_TARGET} ALL DEPENDS ${arg_ZIP})
  if(arg_DEPENDS)
    add_dependencies(${arg_TARGET} ${arg_DEPENDS})
  endif()
  emushift_release_artefact(${arg_ZIP} ${arg_TARGET})
endfunction()
