# The packages.
#
#   Linux build (release preset):  cpack --preset deb    Debian packages, one per install component:
#     libnamari1     (library)      the shared library
#     libnamari-dev  (development)  headers, the .so link, the static library, the CMake and
#                                   pkg-config files, libnamari(3) and namari.hpp(3)
#     namari         (programs)     the programs and their manual pages
#     python3-namari (python)       the Python package of python/, for every Python 3; a plain
#                                   install leaves it out (pip installs it from python/)
#                                   each with copyright (the licence) and changelog
#   Windows cross build (mingw):   cpack --preset mingw  one zip: the programs, namari.dll, its
#                                  import library and the static library, include/, lib/cmake/ and
#                                  lib/pkgconfig/, README.txt, LICENSE.txt
#
# A program is in both once it installs itself with
#   install(TARGETS <program> RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
# and its manual page, if any, is listed in cmake/manual.cmake; the library's files are installed
# by cmake/library_install.cmake. The packages' names, versions and changelog entry take the
# version from project().
#
# Include after GNUInstallDirs, cmake/library_install.cmake and cmake/manual.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/compressed_install.cmake)

# The Debian package's Maintainer field and changelog signature. The default is a well-formed
# address under the reserved .invalid domain, which no mail server answers; whoever publishes the
# package sets their own.
set(NAMARI_PACKAGE_MAINTAINER "namari maintainers <maintainers@namari.invalid>"
    CACHE STRING "Maintainer of the Debian package: \"Name <user@host.domain>\"")
if(NOT NAMARI_PACKAGE_MAINTAINER MATCHES "^[^<>@ ][^<>@]* <[^<>@ ]+@[^<>@. ]+(\\.[^<>@. ]+)+>$")
  message(FATAL_ERROR "NAMARI_PACKAGE_MAINTAINER is \"${NAMARI_PACKAGE_MAINTAINER}\"; "
                      "it must read \"Name <user@host.domain>\"")
endif()

# The licence is stated once, in LICENSE; each package carries it in the form that it expects.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.+)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence terms")
endif()
set(NAMARI_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" licence_terms)

# The Debian package of each install component.
set(library_package libnamari${PROJECT_VERSION_MAJOR})
set(package_components library development programs python)
set(component_packages ${library_package} libnamari-dev namari python3-namari)

if(WIN32)
  # Beside the programs, with Windows line ends: the readme, and the licence as LICENSE.txt. The
  # mingw preset puts them all at the top of the zip's one folder.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
                ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
          DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
else()
  # In share/doc/<package>, as Debian wants them in every package: the changelog, compressed, and
  # the copyright file in Debian's machine-readable format, where the MIT licence is called Expat
  # and its terms are a field continued on lines that begin with a space, a blank line being " .".
  string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
  string(REPLACE "\n" "\n " NAMARI_LICENCE_TERMS " ${licence_terms}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
                 ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  namari_compress(namari_changelog changelog FILES ${PROJECT_BINARY_DIR}/packaging/changelog)
  foreach(component package IN ZIP_LISTS package_components component_packages)
    set(package_only)
    if(component STREQUAL "python")
      set(package_only EXCLUDE_FROM_ALL)
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${changelog}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component}
            ${package_only})
  endforeach()
  # Where Debian's every Python 3 finds packages. A plain install has no such directory that
  # every Python searches, so only the Debian package installs it.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/namari/
          DESTINATION lib/python3/dist-packages/namari COMPONENT python EXCLUDE_FROM_ALL
          FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
endif()

set(CPACK_PACKAGE_NAME namari)
set(CPACK_PACKAGE_VENDOR namari)
set(CPACK_PACKAGE_CONTACT ${NAMARI_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# Each package's description: its synopsis, then lines that go into the Debian package with a
# space before them and must fit in 80 columns.
set(about_namari
    "namari rewrites Japanese text from standard written forms into a colloquial
regional dialect, phrase by phrase, with a built-in dictionary of 147 phrase
pairs.")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "library to rewrite Japanese text into a regional dialect
${about_namari}

This package holds libnamari, the shared library: the conversion of UTF-8 and
Shift_JIS (code page 932) text, whole or fed in pieces, the phrases that it
replaces, and the dictionary, behind a small C interface.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "library to rewrite Japanese text into a regional dialect - development files
${about_namari}

This package holds what building a program with libnamari needs: the C header
and its C++ wrapper, the static library, the files for CMake's
find_package(namari) and for pkg-config, and the manual pages libnamari(3) and
namari.hpp(3).")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
    "rewrite Japanese text into a regional dialect
${about_namari} Two console filters apply it:

namari reads Shift_JIS (code page 932) lines on standard input and writes
each converted line, ended by CR LF, on standard output.

namari-utf8 reads UTF-8 text from files or standard input, as cat does, and
writes every byte that is not part of a replaced phrase exactly as it came.")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
    "Python module to rewrite Japanese text into a regional dialect
${about_namari}

This package holds the Python 3 module namari, pure Python over libnamari:
the conversion of str and of bytes in UTF-8 or code page 932, the phrases
replaced with their places in the text, text converted as it comes, and
dictionaries of your own.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
# Read by CPack as it makes the packages: it lets each Debian package have its own synopsis.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project_config.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL ${package_components})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  foreach(component package IN ZIP_LISTS package_components component_packages)
    string(TOUPPER ${component} component)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
  endforeach()
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # Python code alone, which loads libnamari by its SONAME and needs the functions of this
  # version; dpkg-shlibdeps sees no library in it to derive that from.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${library_package} (>= ${PROJECT_VERSION}), python3")
  # Byte-compiled when installed and the bytecode removed with the package, as dh_python3 does.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/packaging/python3-namari/postinst
      ${PROJECT_SOURCE_DIR}/packaging/python3-namari/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # libnamari-dev depends on libnamari1 of its own version.
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A shlibs file, so that a package built against libnamari1 depends on at least the version it
  # was built with: later versions of the same major version serve it too.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  # ...and the ldconfig trigger where CPack would call ldconfig from maintainer scripts.
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb_ldconfig_trigger.cmake)
endif()

include(CPack)
