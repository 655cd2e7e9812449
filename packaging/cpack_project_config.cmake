# Read by CPack as it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# CPack's Debian generator puts the project's one-line summary before every component's own
# description; without it, the first line of each component's description is its package's
# synopsis.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
