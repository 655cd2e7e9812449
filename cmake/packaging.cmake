# The packages.
#
#   Linux build (release preset):  cpack --preset deb    Debian package: program and manual page
#   Windows cross build (mingw):   cpack --preset mingw  zip: namari.exe and README.txt
#
# Include after GNUInstallDirs.

set(NAMARI_PACKAGE_CONTACT "namari maintainers <namari@localhost>"
    CACHE STRING "Maintainer named in the packages (\"Name <address>\")")

# The program installs itself (filter/); on Windows its readme goes beside it, with Windows line
# ends, and the mingw preset puts both at the top of the zip's one folder.
if(WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_PACKAGE_NAME namari)
set(CPACK_PACKAGE_VENDOR namari)
set(CPACK_PACKAGE_CONTACT ${NAMARI_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "rewrite Japanese Shift_JIS text into a regional dialect")
set(CPACK_PACKAGE_DESCRIPTION
    "namari is a console filter that rewrites Japanese text from standard written forms into a
colloquial regional dialect, phrase by phrase, with a built-in dictionary of 147 phrase pairs.
It reads Shift_JIS (code page 932) lines on standard input and writes each converted line,
ended by CR LF, on standard output.")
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
