# namari_compress(<target> <variable> FILES <files...>)
#
# Sets <variable> to the files to install in place of <files>: each gzip-compressed, as <file>.gz,
# the way Debian wants manual pages and changelogs; <target>, part of the default build, makes the
# compressed copies beside the files. Where gzip is not found the files are given as they are.
include_guard(GLOBAL)

function(namari_compress target variable)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  find_program(NAMARI_GZIP gzip)
  if(NOT NAMARI_GZIP)
    set(${variable} ${ARG_FILES} PARENT_SCOPE)
    return()
  endif()
  # -n leaves out the name and time stamp, so the same file always gives the same bytes; -k keeps
  # the file itself, which tests may still read.
  list(TRANSFORM ARG_FILES APPEND .gz OUTPUT_VARIABLE compressed)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${NAMARI_GZIP} -9nkf ${ARG_FILES}
    DEPENDS ${ARG_FILES}
    COMMENT "Compressing ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${compressed})
  set(${variable} ${compressed} PARENT_SCOPE)
endfunction()
