# Cross-builds the engine and its tests for 64-bit Windows with Debian's
# MinGW-w64 (g++-mingw-w64-x86-64-posix); the programs link their runtime
# statically, so they need no DLL beside them. ctest runs the tests under
# Wine (tests/wine/run-wine).
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLMERE_MINGW x86_64-w64-mingw32)
# The posix flavour: std::thread and std::mutex need its threads.
set(CMAKE_C_COMPILER ${QUILLMERE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLMERE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLMERE_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMERE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/run-wine)
