# QUILLMERE_SANITIZE=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, QUILLMERE_SANITIZE=thread with ThreadSanitizer.
# The tests then run with the options and suppressions in tests/sanitizers/
# (QUILLMERE_SANITIZER_ENVIRONMENT, used by quillmere_add_test), so a plain
# ctest in such a build reports what scripts/test reports.
set(QUILLMERE_SANITIZE "" CACHE STRING "Sanitizers to build with: address (with undefined) or thread")
set_property(CACHE QUILLMERE_SANITIZE PROPERTY STRINGS "" address thread)

set(suppressions "${CMAKE_SOURCE_DIR}/tests/sanitizers")
if(QUILLMERE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  set(QUILLMERE_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1"
    "LSAN_OPTIONS=suppressions=${suppressions}/leaks.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
elseif(QUILLMERE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(QUILLMERE_SANITIZER_ENVIRONMENT
    "TSAN_OPTIONS=second_deadlock_stack=1:suppressions=${suppressions}/races.supp:print_suppressions=0")
elseif(QUILLMERE_SANITIZE)
  message(FATAL_ERROR "QUILLMERE_SANITIZE is '${QUILLMERE_SANITIZE}'; use address, thread or nothing")
endif()
