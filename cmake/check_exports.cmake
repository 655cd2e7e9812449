# Checks that a shared library exports exactly the functions given and nothing else: no C++ symbol
# of the converter, no inline function of the standard library. Runs as
#   cmake -DNM=<nm> -DLIBRARY=<file> -DFUNCTIONS=<name,name,...> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
# "<address> <type> <name>" per line
string(REGEX MATCHALL "[^ \n]+\n" exported "${listing}")
list(TRANSFORM exported STRIP)
list(SORT exported)
string(REPLACE "," ";" expected "${FUNCTIONS}")
list(SORT expected)
if(NOT exported STREQUAL expected)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${exported})
  message(FATAL_ERROR "${LIBRARY} exports what namari.h does not declare: ${extra}\n"
                      "and does not export: ${missing}")
endif()
list(LENGTH expected count)
message(STATUS "${LIBRARY} exports the ${count} functions of namari.h and nothing else")
