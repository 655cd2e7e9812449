# namari_install_compressed(<target> DESTINATION <dir> FILES <files...>)
#
# Installs each file gzip-compressed, as <file>.gz, the way Debian wants manual pages and
# changelogs; <target>, part of the default build, makes the compressed copies beside the files.
# Where gzip is not found the files are installed as they are.
include_guard(GLOBAL)

function(namari_install_compressed target)
  cmake_parse_arguments(ARG "" "DESTINATION" "FILES" ${ARGN})
  find_program(NAMARI_GZIP gzip)
  if(NOT NAMARI_GZIP)
    install(FILES ${ARG_FILES} DESTINATION ${ARG_DESTINATION})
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
  install(FILES ${compressed} DESTINATION ${ARG_DESTINATION})
endfunction()
