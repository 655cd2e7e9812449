# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers (the POSIX-threads flavour,
# package g++-mingw-w64-x86-64-posix) and runs what it builds under wine.
#
#   cmake --preset mingw    (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NAMARI_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NAMARI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NAMARI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NAMARI_MINGW_TRIPLET}-windres)

# Headers and libraries come only from the MinGW sysroot; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${NAMARI_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread are linked in, so namari.exe needs no DLL beyond the system's
# own (KERNEL32, msvcrt) and can be copied anywhere on its own, and namari.dll needs no other DLL
# of MinGW's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Anything CMake runs from this build (add_test with a target, try_run) goes through wine: quiet,
# in a prefix of this build's own so that ~/.wine is never touched, and without the Mono and Gecko
# installers or the desktop menu entries that a new prefix would otherwise set up.
find_program(NAMARI_WINE wine)
if(NAMARI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine
      WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= ${NAMARI_WINE})
endif()
