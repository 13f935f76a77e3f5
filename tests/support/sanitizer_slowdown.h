#pragma once

namespace quillmere::test {

// How many times longer our own code may take in a sanitizer build than in a
// plain one. A test that bounds how long our work takes (not a limit the
// program waits out) scales its bound by this, so that the sanitizer passes
// report what the sanitizers find rather than their own cost.
#if defined(__SANITIZE_THREAD__)
inline constexpr int SanitizerSlowdown = 4;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int SanitizerSlowdown = 2;
#else
inline constexpr int SanitizerSlowdown = 1;
#endif

} // namespace quillmere::test
