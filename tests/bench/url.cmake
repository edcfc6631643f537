# bench_url: parsing speed of the URL parser. A benchmark, not a test (not
# registered with CTest); tests/bench/url-bench.sh runs it next to Node's URL.
add_executable(bench_url ${CMAKE_CURRENT_LIST_DIR}/bench_url.cpp)
target_compile_options(bench_url PRIVATE ${VORN_WARNINGS})
target_compile_definitions(bench_url PRIVATE
  VORN_URL_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/../data/urltestdata.json")
target_include_directories(bench_url PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../unit)
target_link_libraries(bench_url PRIVATE vorn_core)
