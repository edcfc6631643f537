# Runs tests of the Wine test program that need a window, under the display
# that xvfb-run made (Wine makes no window without one), then waits for the
# prefix's Wine server to end, so that Wine's own processes leave the display
# before xvfb-run closes it.
#   xvfb-run -a cmake -D WINE=<wine> -D WINESERVER=<wineserver> -D PROGRAM=<exe> -D FILTER=<tests>
#                     -P wine_display.cmake

execute_process(COMMAND ${WINE} ${PROGRAM} --gtest_brief=1 --gtest_filter=${FILTER} RESULT_VARIABLE status)
execute_process(COMMAND ${WINESERVER} -w)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the window tests failed (${status})")
endif()
