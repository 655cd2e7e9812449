# Builds the library as WebAssembly with Debian's toolchain: clang with the wasm32-wasi target,
# wasm-ld, wasi-libc and the wasm32 libc++ (packages clang, lld, wasi-libc,
# libc++-14-dev-wasm32, libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32).
#
#   cmake --preset wasm    (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake ...)

set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake has no platform file for WASI; ours is in cmake/Platform.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(NAMARI_WASM_TRIPLET wasm32-wasi)
find_program(NAMARI_WASM_CLANG NAMES clang-14 clang REQUIRED)
find_program(NAMARI_WASM_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER ${NAMARI_WASM_CLANG})
set(CMAKE_CXX_COMPILER ${NAMARI_WASM_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${NAMARI_WASM_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${NAMARI_WASM_TRIPLET})
# Debian's clang finds wasi-libc and the wasm32 libc++ under /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi without a sysroot.

# The compiler checks link a program of their own; a library is enough to prove the compiler.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Nothing built here runs on the host, so nothing is looked for in the host's libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
