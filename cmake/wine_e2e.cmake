# The end-to-end tests once more, against the Windows build run under wine (label e2e-wine):
#
#   cmake --workflow --preset mingw
#   cmake --preset release -DNAMARI_WINDOWS_EXE=build/mingw/filter/namari.exe \
#                          -DNAMARI_WINDOWS_ZIP=build/mingw/packages/namari-<version>-win64.zip
#   cmake --build --preset release && ctest --preset wine
#
# The native test program drives namari.exe through wine, with the same byte-exact expectations
# as for the native program; the cases that need the host's terminal, signals, resource limits or
# a directory as input skip themselves there. With the zip, a C program is cross-built against the
# namari.dll, import library and headers in it and run under wine too. wine runs in a prefix inside
# this build, booted before the tests (about ten seconds when it is new) and stopped after them,
# so nothing is left running. It needs no display and no standard input.

set(NAMARI_WINDOWS_EXE "" CACHE FILEPATH
    "namari.exe of the mingw build; when set, the end-to-end tests also run it and the \
namari-utf8.exe beside it under wine")
set(NAMARI_WINDOWS_ZIP "" CACHE FILEPATH
    "The zip of the mingw build; when set, a C program built against the library in it runs under \
wine among the end-to-end tests (needs NAMARI_WINDOWS_EXE)")

if(NAMARI_BUILD_TESTS AND NAMARI_WINDOWS_EXE)
  find_program(NAMARI_WINE_LOADER wine REQUIRED)
  find_program(NAMARI_WINEBOOT wineboot REQUIRED)
  find_program(NAMARI_WINESERVER wineserver REQUIRED)
  get_filename_component(windows_bin ${NAMARI_WINDOWS_EXE} DIRECTORY)
  # Quiet, in this build's own prefix, without Mono, Gecko or desktop menu entries. A UTF-8 locale
  # lets wine map file names with Japanese characters to and from the host's, while the Windows
  # side gets code page 1252, which cannot hold them: a program that opened files through the
  # code page would fail on them.
  set(wine_env WINEDEBUG=-all WINEPREFIX=${PROJECT_BINARY_DIR}/wine
               WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= LC_ALL=C.UTF-8)

  # cmake -D... -P wine_server.cmake, the -D options first
  set(wine_server ${CMAKE_COMMAND} -DWINESERVER=${NAMARI_WINESERVER} -DWINEBOOT=${NAMARI_WINEBOOT}
                  -DLOG=${PROJECT_BINARY_DIR}/wine.log)
  set(wine_server_script -P ${PROJECT_SOURCE_DIR}/cmake/wine_server.cmake)
  add_test(NAME wine.start COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${wine_env}
                                   ${wine_server} -DACTION=start ${wine_server_script})
  add_test(NAME wine.stop COMMAND ${CMAKE_COMMAND} -E env ${wine_env}
                                  ${wine_server} -DACTION=stop ${wine_server_script})
  add_test(NAME wine.e2e
           COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${wine_env}
                   NAMARI_BIN=${NAMARI_WINDOWS_EXE} NAMARI_UTF8_BIN=${windows_bin}/namari-utf8.exe
                   NAMARI_EMULATOR=${NAMARI_WINE_LOADER}
                   $<TARGET_FILE:e2e_test>)
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine LABELS e2e-wine)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine LABELS e2e-wine)
  set_tests_properties(wine.e2e PROPERTIES FIXTURES_REQUIRED wine LABELS e2e-wine)

  if(NAMARI_WINDOWS_ZIP)
    find_program(NAMARI_MINGW_CC x86_64-w64-mingw32-gcc-posix REQUIRED)
    list(JOIN NAMARI_LIBRARY_FUNCTIONS , functions)
    add_test(NAME wine.library
             COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${wine_env}
                     bash ${PROJECT_SOURCE_DIR}/tests/windows_consumer.sh ${NAMARI_WINDOWS_ZIP}
                     ${NAMARI_MINGW_CC} ${NAMARI_WINE_LOADER} ${functions})
    set_tests_properties(wine.library PROPERTIES FIXTURES_REQUIRED wine LABELS e2e-wine)
  endif()
endif()
