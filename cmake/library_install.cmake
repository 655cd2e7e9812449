# What `cmake --install` puts for libnamari, in the components that the packages are made of
# (cmake/packaging.cmake):
#
#   library      the shared library: libnamari.so.1.2.0 and its libnamari.so.1 link, or namari.dll
#   development  include/namari/, the libnamari.so link, libnamari.a, the import library
#                libnamari.dll.a, and under the library directory cmake/namari/ (for
#                find_package(namari 1.2 CONFIG): namari::namari, namari::namari_static) and
#                pkgconfig/namari.pc
#
# Every file refers to the others by paths relative to itself (but for namari.pc under /usr, see
# below), so an installed tree can be moved, staged or unpacked anywhere, and names no directory of
# the machine that built it.
include(CMakePackageConfigHelpers)

install(TARGETS namari_shared namari_static EXPORT namari-targets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# `cmake --install --strip`, and so the packages, strip the programs and the shared library; the
# static library loses its debug information too, as Debian's own packages do it, which also
# names the directories of the build.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
      if(NOT IS_ABSOLUTE \"\${libdir}\")
        set(libdir \"\${CMAKE_INSTALL_PREFIX}/\${libdir}\")
      endif()
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                      \"\$ENV{DESTDIR}\${libdir}/$<TARGET_FILE_NAME:namari_static>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()"
    COMPONENT development)
endif()
# Every public header, namari.h and the C++ wrapper over it alike.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/namari DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

set(cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/namari)
install(EXPORT namari-targets NAMESPACE namari:: DESTINATION ${cmake_package_dir}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/namari-config.cmake.in
                              ${PROJECT_BINARY_DIR}/packaging/namari-config.cmake
                              INSTALL_DESTINATION ${cmake_package_dir})
# 1.x serves whoever asks for 1.y with y up to x: the major version changes with the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/namari-config-version.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/namari-config.cmake
              ${PROJECT_BINARY_DIR}/packaging/namari-config-version.cmake
        DESTINATION ${cmake_package_dir} COMPONENT development)

# namari.pc finds the prefix from its own place (pkg-config's ${pcfiledir}), so that a tree
# installed under any prefix, staged with DESTDIR or unpacked from the zip works where it lands.
# Under the prefix /usr, as in the Debian packages, it names /usr instead: pkg-config leaves out
# -I/usr/include and -L of the system's library directory only when they are written so, and
# such an -L before a program's own would change which libraries its other -l options find. So
# the file is chosen at install time, when the prefix is known. Where the library directory was
# given as an absolute path, the file names it.
#
# Its Libs.private is the C++ runtime, what the C++ compiler links beyond the C compiler's own
# libraries: the static library is C++ inside, and where exceptions unwind through tables, as on
# Windows, its code refers to the runtime's personality routine even though nothing in it throws.
set(cxx_runtime ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
list(REMOVE_ITEM cxx_runtime ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
list(REMOVE_DUPLICATES cxx_runtime)
list(TRANSFORM cxx_runtime PREPEND -l)
list(JOIN cxx_runtime " " NAMARI_PC_LIBS_PRIVATE)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(pc_dir ${PROJECT_BINARY_DIR}/packaging/pkgconfig)
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  set(NAMARI_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(NAMARI_PC_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR})
  set(NAMARI_PC_INCLUDEDIR ${CMAKE_INSTALL_FULL_INCLUDEDIR})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/namari.pc.in ${pc_dir}/namari.pc @ONLY)
  install(FILES ${pc_dir}/namari.pc DESTINATION ${pkgconfig_dir} COMPONENT development)
else()
  set(NAMARI_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(NAMARI_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  string(REGEX REPLACE "[^/]+" ".." up ${pkgconfig_dir})
  set(NAMARI_PC_PREFIX "\${pcfiledir}/${up}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/namari.pc.in ${pc_dir}/relocatable/namari.pc
                 @ONLY)
  set(NAMARI_PC_PREFIX /usr)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/namari.pc.in ${pc_dir}/usr/namari.pc @ONLY)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/?$\")
      set(namari_pc \"${pc_dir}/usr/namari.pc\")
    else()
      set(namari_pc \"${pc_dir}/relocatable/namari.pc\")
    endif()
    file(INSTALL \"\${namari_pc}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${pkgconfig_dir}\")"
    COMPONENT development)
endif()
