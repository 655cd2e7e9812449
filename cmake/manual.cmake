# The manual pages in docs/, written as they are installed, so that `man ./docs/namari-utf8.1` reads
# from the source tree as the installed page does. Each names the version in its title line, which
# the test manual.version holds to the project's. The pages are installed on Unix-like systems
# (compressed, as Debian packages want them, where gzip is found) and checked by mandoc as a test.
# The programs' pages (section 1) and that of their dictionary files (section 5) go with the
# programs, the library's and its C++ wrapper's (section 3) with its headers.
include(${CMAKE_CURRENT_LIST_DIR}/compressed_install.cmake)

set(NAMARI_MANUALS namari.1 namari-utf8.1 namari-dictionary.5 libnamari.3 namari.hpp.3)
set(manual_sections 1 5 3)
set(manual_section_components programs programs development)

# libnamari.3 describes every function of namari.h (NAMARI_LIBRARY_FUNCTIONS, read from it), and
# names each in its NAME section, whence whatis and apropos know them; `man namari_convert` and the
# like find it through a link per function.
file(READ ${PROJECT_SOURCE_DIR}/docs/libnamari.3 library_manual)
string(REGEX MATCH "\n\\.SH NAME\n[^.]* \\\\- " library_names "${library_manual}")
foreach(function IN LISTS NAMARI_LIBRARY_FUNCTIONS)
  if(NOT library_names MATCHES "[ ,\n]${function}[ ,\n]")
    message(FATAL_ERROR "docs/libnamari.3: the NAME section does not name ${function}")
  endif()
endforeach()

set(manual_dir ${PROJECT_BINARY_DIR}/man)
set(manuals)
foreach(page IN LISTS NAMARI_MANUALS)
  # A copy in the build, beside which the compressed page is made.
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page} ${manual_dir}/${page} COPYONLY)
  list(APPEND manuals ${manual_dir}/${page})
endforeach()

if(NOT WIN32)
  set(library_page)
  foreach(section component IN ZIP_LISTS manual_sections manual_section_components)
    set(pages ${manuals})
    list(FILTER pages INCLUDE REGEX "\\.${section}$")
    namari_compress(namari_manuals_${section} installed FILES ${pages})
    install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${component})
    list(FILTER installed INCLUDE REGEX "/libnamari\\.3[^/]*$")
    list(APPEND library_page ${installed})
  endforeach()
  # Relative links (libnamari.3.gz, or libnamari.3 without gzip), made in the build and installed
  # as links.
  get_filename_component(library_page ${library_page} NAME)
  string(REGEX REPLACE "^libnamari\\.3" "" suffix ${library_page})
  file(MAKE_DIRECTORY ${manual_dir}/links)
  foreach(function IN LISTS NAMARI_LIBRARY_FUNCTIONS)
    set(link ${manual_dir}/links/${function}.3${suffix})
    file(CREATE_LINK ${library_page} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
  endforeach()
endif()

if(NAMARI_BUILD_TESTS)
  list(TRANSFORM NAMARI_MANUALS PREPEND ${PROJECT_SOURCE_DIR}/docs/ OUTPUT_VARIABLE sources)
  list(JOIN sources , sources)
  add_test(NAME manual.version
           COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DPAGES=${sources}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_manual_version.cmake)
  set_tests_properties(manual.version PROPERTIES LABELS lint)
  find_program(NAMARI_MANDOC mandoc)
  if(NAMARI_MANDOC)
    # -T lint reports every error, warning and style message and then exits non-zero.
    add_test(NAME manual.lint COMMAND ${NAMARI_MANDOC} -T lint ${manuals})
    set_tests_properties(manual.lint PROPERTIES LABELS lint)
  endif()
endif()
