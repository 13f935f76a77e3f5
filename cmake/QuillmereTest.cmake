# One place where a test gets its time-out, its labels and, when it sends
# anything, the private network namespace it must run in. A networked test
# never falls back to the host's network: if the namespace cannot be made,
# the wrapper fails and so does the test.
if(WIN32)
  add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/googletest ${CMAKE_BINARY_DIR}/googletest)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

set(QUILLMERE_ISOLATE "${CMAKE_SOURCE_DIR}/tests/netns/run-isolated")

# quillmere_add_test(NAME <name> SOURCES ... LIBS ... [NETWORK loopback|adapters]
#                    [HOSTS <field host> ...] [XVFB|WESTON] [TIMEOUT seconds] [LABELS ...]
#                    [ENVIRONMENT ...] [SHARDS n])
# XVFB runs the test on a display of its own (xvfb-run picks a free one);
# WESTON on Qt's Wayland platform under a headless compositor of its own.
# HOSTS runs the one binary once on each field host that run-isolated makes
# (as <name>_<host>), with the device simulator behind the host's cable.
# SHARDS splits the binary's cases into n tests (<name>_0 ...) that ctest runs
# side by side, each in a namespace of its own: for cases that mostly wait.
function(quillmere_add_test)
  cmake_parse_arguments(T "XVFB;WESTON" "NAME;NETWORK;TIMEOUT;SHARDS" "SOURCES;LIBS;LABELS;ENVIRONMENT;HOSTS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # A cross-built test runs under its emulator (Wine), inside the namespace too.
  set(command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${T_NAME}>)
  if(T_XVFB)
    set(command xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" ${command})
  endif()
  if(T_WESTON)
    set(command ${CMAKE_SOURCE_DIR}/tests/ui/with-weston ${command})
  endif()
  if(T_NETWORK)
    set(command ${QUILLMERE_ISOLATE} --${T_NETWORK} -- ${command})
    list(APPEND T_LABELS network)
  endif()
  set(environment QT_QPA_PLATFORM=offscreen ${QUILLMERE_SANITIZER_ENVIRONMENT} ${T_ENVIRONMENT})
  if(T_HOSTS)
    add_dependencies(${T_NAME} quillmere-devsim)
    foreach(host ${T_HOSTS})
      add_test(NAME ${T_NAME}_${host} COMMAND ${QUILLMERE_ISOLATE} --${host} -- ${command})
      set_tests_properties(${T_NAME}_${host} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "network;field;${T_LABELS}"
        ENVIRONMENT "${environment};QUILLMERE_DEVSIM=$<TARGET_FILE:quillmere-devsim>")
    endforeach()
    return()
  endif()
  if(T_SHARDS)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${T_NAME}_${shard} COMMAND ${command})
      set_tests_properties(${T_NAME}_${shard} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${command})
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "${environment}")
endfunction()
