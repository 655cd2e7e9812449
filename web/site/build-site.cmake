# Builds the static page: cmake -DPACKAGE_DIR=<npm package> -DOUTPUT_DIR=<site> -P build-site.cmake
#
# The page runs on the package exactly as published: the runtime files its package.json lists are
# copied into namari/ beside the page, and the page imports the package's entry by name through
# an import map. Every URL is relative, so any static server, at any path, can serve the result.
cmake_minimum_required(VERSION 3.25)

foreach(variable PACKAGE_DIR OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "build-site: ${variable} is not set")
  endif()
endforeach()
set(source_dir ${CMAKE_CURRENT_LIST_DIR})
foreach(variable PACKAGE_DIR OUTPUT_DIR)
  get_filename_component(${variable} ${${variable}} ABSOLUTE)
endforeach()

file(READ ${PACKAGE_DIR}/package.json package_json)

# The entry an import of "namari" resolves to, as a bundler or a browser would pick it.
set(entry "")
foreach(path IN ITEMS "exports;.;import" "exports;.;default" "exports;." "module" "main")
  string(JSON value ERROR_VARIABLE not_there GET "${package_json}" ${path})
  string(JSON type ERROR_VARIABLE not_there TYPE "${package_json}" ${path})
  if(NOT not_there AND type STREQUAL "STRING")
    set(entry ${value})
    break()
  endif()
endforeach()
string(REGEX REPLACE "^\\./" "" entry "${entry}")
if(entry STREQUAL "" OR NOT EXISTS ${PACKAGE_DIR}/${entry})
  message(FATAL_ERROR "build-site: no entry file found in ${PACKAGE_DIR}/package.json")
endif()

# The package's runtime in a browser is what it publishes, less declarations, documents and the
# files that only Node's or require's conditions select.
set(runtime "")
string(JSON file_count LENGTH "${package_json}" files)
math(EXPR last "${file_count} - 1")
foreach(i RANGE ${last})
  string(JSON pattern GET "${package_json}" files ${i})
  file(GLOB_RECURSE matched RELATIVE ${PACKAGE_DIR} ${PACKAGE_DIR}/${pattern}
       ${PACKAGE_DIR}/${pattern}/*)
  list(APPEND runtime ${matched})
endforeach()
list(FILTER runtime INCLUDE REGEX "\\.(m?js|wasm)$")
string(JSON type ERROR_VARIABLE not_there TYPE "${package_json}" exports .)
if(NOT not_there AND type STREQUAL "OBJECT")
  foreach(condition IN ITEMS node require)
    string(JSON target ERROR_VARIABLE not_there GET "${package_json}" exports . ${condition})
    string(REGEX REPLACE "^\\./" "" target "${target}")
    if(NOT not_there AND NOT target STREQUAL entry)
      list(REMOVE_ITEM runtime ${target})
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES runtime)
list(SORT runtime)

file(REMOVE_RECURSE ${OUTPUT_DIR})
foreach(file IN LISTS runtime)
  get_filename_component(directory namari/${file} DIRECTORY)
  file(COPY ${PACKAGE_DIR}/${file} DESTINATION ${OUTPUT_DIR}/${directory})
endforeach()
# The page's scripts: app.js and the modules it imports, every .js here but the service worker.
file(GLOB page_scripts RELATIVE ${source_dir} ${source_dir}/*.js)
list(REMOVE_ITEM page_scripts sw.js)
list(SORT page_scripts)
list(TRANSFORM page_scripts PREPEND ${source_dir}/ OUTPUT_VARIABLE page_script_paths)
file(COPY ${page_script_paths} ${source_dir}/style.css ${source_dir}/icon.svg
          ${source_dir}/manifest.webmanifest DESTINATION ${OUTPUT_DIR})
set(SITE_PACKAGE_ENTRY namari/${entry})
# The browser fetches the modules with app.js instead of after it.
list(REMOVE_ITEM page_scripts app.js)
set(SITE_MODULE_PRELOADS "")
foreach(script IN LISTS page_scripts)
  string(APPEND SITE_MODULE_PRELOADS "<link rel=\"modulepreload\" href=\"${script}\">\n")
endforeach()
configure_file(${source_dir}/index.html ${OUTPUT_DIR}/index.html @ONLY)

# The service worker keeps every other file of the site, the page under both of its URLs.
file(GLOB_RECURSE site_files RELATIVE ${OUTPUT_DIR} ${OUTPUT_DIR}/*)
list(SORT site_files)
set(SITE_FILES "'./'")
set(contents "")
foreach(file IN LISTS site_files)
  string(APPEND SITE_FILES ", './${file}'")
  file(SHA256 ${OUTPUT_DIR}/${file} digest)
  string(APPEND contents "${file} ${digest}\n")
endforeach()
string(SHA256 digest "${contents}")
string(SUBSTRING ${digest} 0 16 SITE_HASH)
configure_file(${source_dir}/sw.js ${OUTPUT_DIR}/sw.js @ONLY)
