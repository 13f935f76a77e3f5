#pragma once

namespace quillmere::platform {

// The per-process limit on open files and sockets (ulimit -n) and how many
// are open: a program that needs a few dozen says so at its start rather
// than failing somewhere inside a toolkit.
struct FileRoom {
    long limit = 0; // NoFileLimit where the system has no limit this small (Windows)
    long open = 0;
    long free() const { return limit - open; }
};

inline constexpr long NoFileLimit = 1L << 30;

FileRoom fileRoom();

} // namespace quillmere::platform
