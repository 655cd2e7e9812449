# Run by CPack on the Debian packages it has made (CPACK_POST_BUILD_SCRIPTS), before it copies them
# to the build directory.
#
# For a package with a shared library in /usr/lib, CPack writes a postinst and a postrm that call
# ldconfig. Debian wants the ldconfig trigger instead, which dpkg runs once after all packages are
# unpacked, and no maintainer scripts. So each package that has a shlibs file gets the trigger in
# place of those two scripts, and is packed again with its files unchanged.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(name ${package} NAME)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS ${tree}/DEBIAN/shlibs)
    continue()
  endif()
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
