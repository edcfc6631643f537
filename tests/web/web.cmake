# The local screen's scripts in headless Chromium (node:test + playwright-core).
# The update banner's script comes from the shell, printed by a small tool.
add_executable(print_update_banner ${CMAKE_CURRENT_LIST_DIR}/tools/print_update_banner.cpp)
target_compile_options(print_update_banner PRIVATE ${VORN_WARNINGS})
target_link_libraries(print_update_banner PRIVATE vorn_shell)

file(GLOB web_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
foreach(file ${web_tests})
  get_filename_component(name ${file} NAME_WE)
  add_test(NAME web_${name} COMMAND ${NODE_EXECUTABLE} --test ${file}
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(web_${name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "VORN_BANNER_TOOL=$<TARGET_FILE:print_update_banner>")
endforeach()
