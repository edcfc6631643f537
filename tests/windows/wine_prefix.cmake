# Makes the private Wine prefix of the Windows tests (once: Wine's first
# start takes a few seconds), with the environment of the test (WINEPREFIX,
# USER naming the profile, HOME). Fails when the profile folder is missing.
# The prefix's Wine server is waited out before the tests use the prefix.
#   cmake -D WINE=<wine> -D WINESERVER=<wineserver> -D PREFIX=<prefix> -D HOME=<home> -P wine_prefix.cmake

file(MAKE_DIRECTORY ${HOME})
set(profile "${PREFIX}/drive_c/users/$ENV{USER}")
if(NOT EXISTS "${PREFIX}/system.reg" OR NOT IS_DIRECTORY "${profile}")
  execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${status}):\n${output}")
  endif()
endif()
if(NOT IS_DIRECTORY "${profile}")
  message(FATAL_ERROR "the Wine prefix ${PREFIX} has no profile folder ${profile}")
endif()
execute_process(COMMAND ${WINESERVER} -w)
message("Wine prefix ready: ${profile}")
