# Installing and packaging the program.
#
#   Linux build:        cpack --preset deb     a Debian package: the program and its manual page
#   Windows cross build: cpack --preset mingw  a zip: namari.exe and README.txt, side by side
#
# Include after GNUInstallDirs and after the namari target exists.

set(NAMARI_PACKAGE_CONTACT "namari maintainers <namari@localhost>"
    CACHE STRING "Maintainer named in the packages (\"Name <address>\")")

if(WIN32)
  # A Windows user unzips one folder and finds the program and its readme at its top.
  install(TARGETS namari RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
else()
  install(TARGETS namari RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
