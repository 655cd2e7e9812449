# The end-to-end tests once more, against the Windows build run under wine (label e2e-wine):
#
#   cmake --workflow --preset mingw
#   cmake --preset release -DNAMARI_WINDOWS_EXE=build/mingw/filter/namari.exe
#   cmake --build --preset release && ctest --preset wine
#
# The native test program drives namari.exe through wine, with the same byte-exact expectations
# as for the native program; the cases that need the host's terminal, signals, resource limits or
# a directory as input skip themselves there. wine runs in a prefix inside this build, booted before
# the tests (about ten seconds when it is new) and stopped after them, so nothing is left running.
# It needs no display and no standard input.

set(NAMARI_WINDOWS_EXE "" CACHE FILEPATH
    "namari.exe of the mingw build; when set, the end-to-end tests also run it and the \
namari-utf8.exe beside it under wine")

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
endif()
