# The packages.
#
#   Linux build (release preset):  cpack --preset deb    Debian package: the programs, their manual
#                                                        pages, copyright (the licence), changelog
#   Windows cross build (mingw):   cpack --preset mingw  zip: the programs, README.txt, LICENSE.txt
#
# A program is in both once it installs itself with
#   install(TARGETS <program> RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# and its manual page, if any, is listed in cmake/manual.cmake. The packages' names, versions and
# changelog entry take the version from project().
#
# Include after GNUInstallDirs and cmake/manual.cmake.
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

if(WIN32)
  # Beside the programs, with Windows line ends: the readme, and the licence as LICENSE.txt. The
  # mingw preset puts them all at the top of the zip's one folder.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
                ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
          DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  # In share/doc/namari, as Debian wants them: the changelog, compressed, and the copyright file
  # in Debian's machine-readable format, where the MIT licence is called Expat and its terms are a
  # field continued on lines that begin with a space, a blank line being " .".
  string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
  string(REPLACE "\n" "\n " NAMARI_LICENCE_TERMS " ${licence_terms}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
                 ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  namari_compress(namari_changelog changelog FILES ${PROJECT_BINARY_DIR}/packaging/changelog)
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME namari)
set(CPACK_PACKAGE_VENDOR namari)
set(CPACK_PACKAGE_CONTACT ${NAMARI_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rewrite Japanese text into a regional dialect")
# Each line goes into the Debian package with a space before it, and must fit in 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "namari rewrites Japanese text from standard written forms into a colloquial
regional dialect, phrase by phrase, with a built-in dictionary of 147 phrase
pairs. Two console filters apply it:

namari reads Shift_JIS (code page 932) lines on standard input and writes
each converted line, ended by CR LF, on standard output.

namari-utf8 reads UTF-8 text from files or standard input, as cat does, and
writes every byte that is not part of a replaced phrase exactly as it came.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
