# The local screen's scripts in headless Chromium (node:test + playwright-core).
file(GLOB web_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
foreach(file ${web_tests})
  get_filename_component(name ${file} NAME_WE)
  add_test(NAME web_${name} COMMAND ${NODE_EXECUTABLE} --test ${file}
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(web_${name} PROPERTIES TIMEOUT 300)
endforeach()
