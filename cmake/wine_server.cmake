# Starts and stops wine for the e2e-wine tests. Runs as
#   cmake -DACTION=start|stop -DWINESERVER=... -DWINEBOOT=... -DLOG=... -P wine_server.cmake
# in the environment of the tests (WINEPREFIX, WINEDEBUG).
#
# start: a wineserver that stays until stopped, and a booted prefix (made on first use). The server
# and the helper processes that booting starts outlive this step, so they get no pipe of it or of
# any test: a test waits for its output pipes to close, and so would wait for them to end.
# stop: ends the server and every wine process of the prefix; nothing running is no failure.

if(ACTION STREQUAL "start")
  file(MAKE_DIRECTORY $ENV{WINEPREFIX})
  foreach(step IN ITEMS "${WINESERVER};--persistent" "${WINEBOOT}")
    execute_process(COMMAND ${step} INPUT_FILE /dev/null OUTPUT_FILE ${LOG} ERROR_FILE ${LOG}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      file(READ ${LOG} output)
      message(FATAL_ERROR "${step} failed (${result}):\n${output}")
    endif()
  endforeach()
elseif(ACTION STREQUAL "stop")
  execute_process(COMMAND ${WINESERVER} --kill INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET)
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
