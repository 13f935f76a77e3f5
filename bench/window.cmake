# The desktop program with many simulated devices: launch, Refresh, memory;
# and what one rebuild of its list costs.
if(TARGET quillmere_ui AND TARGET quillmere_test_desktop)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(quillmere_bench_window ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
  target_link_libraries(quillmere_bench_window PRIVATE
    quillmere_ui quillmere_test_desktop quillmere_test_isolation Qt6::Test CLI11::CLI11)
  target_compile_definitions(quillmere_bench_window PRIVATE
    QUILLMERE_DEVSIM="$<TARGET_FILE:quillmere-devsim>")

  add_executable(quillmere_bench_rows ${CMAKE_CURRENT_LIST_DIR}/rows_bench.cpp)
  target_link_libraries(quillmere_bench_rows PRIVATE quillmere_ui quillmere_test_builders benchmark::benchmark)
endif()
