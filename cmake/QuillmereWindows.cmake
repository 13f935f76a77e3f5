# What the Windows build takes from the build host: header-only libraries,
# copied out of /usr/include so that the target compiler never sees the
# host's C library headers beside them.
function(quillmere_host_headers target)
  cmake_parse_arguments(H "" "" "PATHS" ${ARGN})
  set(staged ${PROJECT_BINARY_DIR}/host-headers)
  foreach(path ${H_PATHS})
    if(NOT EXISTS /usr/include/${path})
      message(FATAL_ERROR "/usr/include/${path} is missing: install its Debian package (scripts/setup)")
    endif()
    file(COPY /usr/include/${path} DESTINATION ${staged})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${staged})
endfunction()

quillmere_host_headers(nlohmann_json::nlohmann_json PATHS nlohmann)
quillmere_host_headers(CLI11::CLI11 PATHS CLI)
