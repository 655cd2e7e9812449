# The manual page, docs/namari.1: installed with the program on Unix-like systems (compressed, as
# Debian packages want it, where gzip is found) and checked by mandoc as a test.

set(NAMARI_MANUAL ${PROJECT_SOURCE_DIR}/docs/namari.1)

if(NOT WIN32)
  find_program(NAMARI_GZIP gzip)
  if(NAMARI_GZIP)
    # -n leaves out the name and time stamp, so the same page always gives the same bytes.
    set(manual_gz ${PROJECT_BINARY_DIR}/man/namari.1.gz)
    add_custom_command(
      OUTPUT ${manual_gz}
      COMMAND ${CMAKE_COMMAND} -E copy ${NAMARI_MANUAL} ${PROJECT_BINARY_DIR}/man/namari.1
      COMMAND ${NAMARI_GZIP} -9nf ${PROJECT_BINARY_DIR}/man/namari.1
      DEPENDS ${NAMARI_MANUAL}
      COMMENT "Compressing the manual page"
      VERBATIM)
    add_custom_target(namari_manual ALL DEPENDS ${manual_gz})
    install(FILES ${manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${NAMARI_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

if(NAMARI_BUILD_TESTS)
  find_program(NAMARI_MANDOC mandoc)
  if(NAMARI_MANDOC)
    # -T lint reports every error, warning and style message and then exits non-zero.
    add_test(NAME manual.lint COMMAND ${NAMARI_MANDOC} -T lint ${NAMARI_MANUAL})
    set_tests_properties(manual.lint PROPERTIES LABELS lint)
  endif()
endif()
