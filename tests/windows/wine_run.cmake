# Runs tests of the Wine test program in the prefix of the environment, with
# a Wine server of its own: the server of an earlier run of the prefix is
# waited out first, and this run's server after, so that no run meets a
# server as it ends and Wine's own processes leave before the run does (under
# xvfb-run, before it closes the display).
#   [xvfb-run -a] cmake -D WINE=<wine> -D WINESERVER=<wineserver> -D PROGRAM=<exe> -D FILTER=<tests>
#                       -P wine_run.cmake

execute_process(COMMAND ${WINESERVER} -w)
execute_process(COMMAND ${WINE} ${PROGRAM} --gtest_brief=1 --gtest_filter=${FILTER} RESULT_VARIABLE status)
execute_process(COMMAND ${WINESERVER} -w)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Wine tests failed (${status})")
endif()
