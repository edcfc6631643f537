# The real application under Xvfb, driven over the DevTools protocol
# (node:test, Node's built-in WebSocket). One CTest test per *.test.mjs file.
# The files run one at a time: each starts a web engine of its own. Each test
# has its own time limit (lib/test_limit.mjs): a hung test fails alone, its
# clean-up runs and the file's other tests still run and report; the file
# ends once its tests have, even if a hung test left work pending. Each file
# runs under vorn-e2e-reaper, which ends whatever processes the file left
# running, however the file ended (CTest's timeout included). By hand, from
# this folder, with the environment set below:
#   ../../build/bin/vorn-e2e-reaper node --experimental-websocket --import=./lib/test_limit.mjs \
#     --test --test-concurrency=1 --test-force-exit FILE.test.mjs
# VORN_TEST_CA names the build's extra root (VORN_EXTRA_ROOTS), the CA that the
# discovery probe of a test build trusts; its key lies beside it (ca.key).
if(VORN_APP)
  # The update tests need packages signed for the key that the program
  # carries. The program is built once more for them, the same libraries
  # with other build-time values: an update key pair of the tests' own, made
  # by Debian's minisign when the build is configured (its secret key stays
  # in the build tree), and no public server (the check asks the active
  # server). The object below defines the build-time values, so the
  # context library's own definitions are never linked in.
  find_program(MINISIGN_EXECUTABLE minisign)
  find_program(OPENSSL_EXECUTABLE openssl)
  if(NOT MINISIGN_EXECUTABLE OR NOT OPENSSL_EXECUTABLE)
    message(FATAL_ERROR "minisign and openssl not found: the end-to-end tests need them (Debian packages: minisign, "
                        "openssl; scripts/install-deps installs them), or configure with -DVORN_TESTS=OFF")
  endif()
  set(update_key_dir ${CMAKE_BINARY_DIR}/e2e-update-key)
  if(NOT EXISTS ${update_key_dir}/update.pub OR NOT EXISTS ${update_key_dir}/update.key)
    file(MAKE_DIRECTORY ${update_key_dir})
    execute_process(
      COMMAND ${MINISIGN_EXECUTABLE} -G -f -W -p ${update_key_dir}/update.pub -s ${update_key_dir}/update.key
      INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE minisign_error RESULT_VARIABLE minisign_status)
    if(NOT minisign_status EQUAL 0)
      message(FATAL_ERROR "minisign could not make the end-to-end update key pair: ${minisign_error}")
    endif()
  endif()
  execute_process(
    COMMAND ${OPENSSL_EXECUTABLE} base64 -A -in ${update_key_dir}/update.pub
    OUTPUT_VARIABLE update_test_pubkey OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE base64_status)
  if(NOT base64_status EQUAL 0)
    message(FATAL_ERROR "openssl could not encode the end-to-end update key")
  endif()
  vorn_check_update_pubkey("${update_test_pubkey}")

  add_executable(vorn-agenda-update-e2e ${PROJECT_SOURCE_DIR}/desktop/src/main.cpp
                 ${PROJECT_SOURCE_DIR}/desktop/src/context/build_options.cpp)
  target_compile_options(vorn-agenda-update-e2e PRIVATE ${VORN_WARNINGS})
  target_compile_definitions(vorn-agenda-update-e2e PRIVATE
    "VORN_OPEN_SERVER_VALUE=\"\"" "VORN_UPDATE_PUBKEY_VALUE=\"${update_test_pubkey}\"")
  target_link_libraries(vorn-agenda-update-e2e PRIVATE vorn_app)

  add_executable(vorn-e2e-reaper ${CMAKE_CURRENT_LIST_DIR}/reaper.cpp)
  target_compile_options(vorn-e2e-reaper PRIVATE ${VORN_WARNINGS})

  file(GLOB e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
  foreach(file ${e2e_tests})
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME e2e_${name}
             COMMAND $<TARGET_FILE:vorn-e2e-reaper> ${NODE_EXECUTABLE} --experimental-websocket
                     --import=${CMAKE_CURRENT_LIST_DIR}/lib/test_limit.mjs --test --test-concurrency=1 --test-force-exit
                     ${file}
             WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
    set_tests_properties(e2e_${name} PROPERTIES
      ENVIRONMENT "VORN_APP_BINARY=$<TARGET_FILE:vorn-agenda>;VORN_TEST_CA=${VORN_EXTRA_ROOTS};VORN_UPDATE_APP_BINARY=$<TARGET_FILE:vorn-agenda-update-e2e>;VORN_UPDATE_KEY_DIR=${update_key_dir};VORN_BUILD_DIR=${CMAKE_BINARY_DIR};VORN_CMAKE=${CMAKE_COMMAND};VORN_E2E_REAPER=$<TARGET_FILE:vorn-e2e-reaper>"
      RESOURCE_LOCK vorn_e2e
      LABELS e2e
      TIMEOUT 900)
  endforeach()
endif()
