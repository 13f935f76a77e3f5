# One place where a test gets its time-out, its labels and, when it sends
# anything, the private network namespace it must run in. A networked test
# never falls back to the host's network: if the namespace cannot be made,
# the wrapper fails and so does the test.
find_package(GTest REQUIRED)
include(GoogleTest)

set(QUILLMERE_ISOLATE "${CMAKE_SOURCE_DIR}/tests/netns/run-isolated")

# quillmere_add_test(NAME <name> SOURCES ... LIBS ... [NETWORK loopback|adapters]
#                    [XVFB] [TIMEOUT seconds] [LABELS ...] [ENVIRONMENT ...])
# XVFB runs the test on a display of its own (xvfb-run picks a free one).
function(quillmere_add_test)
  cmake_parse_arguments(T "XVFB" "NAME;NETWORK;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(command $<TARGET_FILE:${T_NAME}>)
  if(T_XVFB)
    set(command xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" ${command})
  endif()
  if(T_NETWORK)
    set(command ${QUILLMERE_ISOLATE} --${T_NETWORK} -- ${command})
    list(APPEND T_LABELS network)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${command})
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}")
endfunction()
