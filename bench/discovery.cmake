# The burst of replies that many devices send to one DiscoveryRequest.
find_package(CLI11 CONFIG REQUIRED)

add_library(quillmere_burst STATIC ${CMAKE_CURRENT_LIST_DIR}/burst.cpp)
target_link_libraries(quillmere_burst PUBLIC quillmere_discovery quillmere_devsim quillmere_net_counters)

add_executable(quillmere_bench_burst ${CMAKE_CURRENT_LIST_DIR}/burst_main.cpp)
target_link_libraries(quillmere_bench_burst PRIVATE quillmere_burst quillmere_test_isolation CLI11::CLI11)

# The cost of one datagram inside a discovery cycle.
add_executable(quillmere_bench_cycle ${CMAKE_CURRENT_LIST_DIR}/cycle_bench.cpp)
target_link_libraries(quillmere_bench_cycle PRIVATE quillmere_discovery quillmere_devsim quillmere_test_isolation
                      benchmark::benchmark)
