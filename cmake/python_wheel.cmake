# The Python package as a wheel with the build's shared library inside, stripped, for pip to install
# offline into any Python >= 3.8 of the platform (target python_wheel, built with everything):
#
#   release build:  build/release/python/namari-VERSION-py3-none-linux_x86_64.whl
#   mingw build:    build/mingw/python/namari-VERSION-py3-none-win_amd64.whl
#
# python/make_wheel.py writes it with Python's standard library alone. namari.dll needs no DLL of
# MinGW's beside it (cmake/mingw-w64-x86_64.cmake links them in), so it goes into the wheel alone.
# The test `wheel` (label wheel) checks the Linux wheel and installs it into fresh venvs of
# Debian's Python and of the one on PATH.
#
# Include after the library's targets and enable_testing().

if(NAMARI_SANITIZE OR NAMARI_SANITIZE_THREAD)
  return() # a sanitized library loads only into a program that has the sanitizer's runtime
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(wheel_platform linux_x86_64)
elseif(WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(wheel_platform win_amd64)
else()
  return()
endif()
# tomllib, to read pyproject.toml, came with Python 3.11.
find_package(Python3 3.11 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "No Python wheel: python/make_wheel.py needs Python 3.11 or later")
  return()
endif()

set(wheel_dir ${PROJECT_BINARY_DIR}/python)
set(NAMARI_WHEEL ${wheel_dir}/namari-${PROJECT_VERSION}-py3-none-${wheel_platform}.whl)
set(wheel_library ${wheel_dir}/library/$<TARGET_FILE_NAME:namari_shared>)
file(GLOB wheel_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/namari/*.py)
set(wheel_strip)
if(CMAKE_STRIP)
  set(wheel_strip COMMAND ${CMAKE_STRIP} ${wheel_library})
endif()
add_custom_command(
  OUTPUT ${NAMARI_WHEEL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${wheel_dir}/library
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:namari_shared> ${wheel_library}
  ${wheel_strip}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/python/make_wheel.py ${wheel_library}
          ${wheel_platform} ${wheel_dir} ${PROJECT_VERSION}
  DEPENDS namari_shared ${wheel_modules} ${PROJECT_SOURCE_DIR}/python/make_wheel.py
          ${PROJECT_SOURCE_DIR}/python/namari/py.typed ${PROJECT_SOURCE_DIR}/python/pyproject.toml
          ${PROJECT_SOURCE_DIR}/python/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Making the Python wheel ${NAMARI_WHEEL}"
  VERBATIM)
add_custom_target(python_wheel ALL DEPENDS ${NAMARI_WHEEL})

if(NAMARI_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING AND wheel_platform STREQUAL "linux_x86_64")
  add_test(NAME wheel COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/wheel_test.py
                              ${NAMARI_WHEEL} /usr/bin/python3 python3)
  set_tests_properties(wheel PROPERTIES LABELS wheel SKIP_RETURN_CODE 77)
endif()
