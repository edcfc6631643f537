# bench_probe: one discovery probe against a local HTTPS server, next to the
# same request made by the curl command line. A benchmark, not a test (not
# registered with CTest).
add_executable(bench_probe ${CMAKE_CURRENT_LIST_DIR}/bench_probe.cpp)
target_compile_options(bench_probe PRIVATE ${VORN_WARNINGS})
target_link_libraries(bench_probe PRIVATE vorn_net vorn_test_net)
