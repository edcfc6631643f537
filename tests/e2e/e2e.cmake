# The real application under Xvfb, driven over the DevTools protocol
# (node:test, Node's built-in WebSocket). One CTest test per *.test.mjs file.
# The files run one at a time: each starts a web engine of its own.
# VORN_TEST_CA names the build's extra root (VORN_EXTRA_ROOTS), the CA that the
# discovery probe of a test build trusts; its key lies beside it (ca.key).
if(VORN_APP)
  file(GLOB e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
  foreach(file ${e2e_tests})
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME e2e_${name}
             COMMAND ${NODE_EXECUTABLE} --experimental-websocket --test --test-concurrency=1 ${file}
             WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
    set_tests_properties(e2e_${name} PROPERTIES
      ENVIRONMENT "VORN_APP_BINARY=$<TARGET_FILE:vorn-agenda>;VORN_TEST_CA=${VORN_EXTRA_ROOTS}"
      RESOURCE_LOCK vorn_e2e
      LABELS e2e
      TIMEOUT 900)
  endforeach()
endif()
