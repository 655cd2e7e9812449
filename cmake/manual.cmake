# The manual pages in docs/: each carries @PROJECT_VERSION@ in its title line, which the build fills
# in, so that the footer always names the version being built. The filled-in pages are installed
# on Unix-like systems (compressed, as Debian packages want them, where gzip is found) and checked
# by mandoc as a test.
include(${CMAKE_CURRENT_LIST_DIR}/compressed_install.cmake)

set(NAMARI_MANUALS namari.1 namari-utf8.1)

set(manual_dir ${PROJECT_BINARY_DIR}/man)
set(manuals)
foreach(page IN LISTS NAMARI_MANUALS)
  set(source ${PROJECT_SOURCE_DIR}/docs/${page})
  # A version written out in the page would go stale at the next release without a word.
  file(STRINGS ${source} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"namari @PROJECT_VERSION@\"")
    message(FATAL_ERROR "docs/${page}: the .TH line must name \"namari @PROJECT_VERSION@\"")
  endif()
  configure_file(${source} ${manual_dir}/${page} @ONLY)
  list(APPEND manuals ${manual_dir}/${page})
endforeach()

if(NOT WIN32)
  namari_install_compressed(namari_manuals DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
                            FILES ${manuals})
endif()

if(NAMARI_BUILD_TESTS)
  find_program(NAMARI_MANDOC mandoc)
  if(NAMARI_MANDOC)
    # -T lint reports every error, warning and style message and then exits non-zero.
    add_test(NAME manual.lint COMMAND ${NAMARI_MANDOC} -T lint ${manuals})
    set_tests_properties(manual.lint PROPERTIES LABELS lint)
  endif()
endif()
