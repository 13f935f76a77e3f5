#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillmere::cli {

// One program run to its end with nothing on its standard input, what it
// writes kept; one implementation per system.
struct ChildRun {
    std::vector<std::string> arguments; // the program (looked up in PATH) and its arguments; no shell
    bool started = false;
    std::string startError; // why it could not be started, when it was not
    int exitStatus = -1;    // as the program ended; -1 when a signal ended it
    std::string output;     // standard output, at most `outputLimit` bytes
    std::string errors;     // standard error, at most `outputLimit` bytes
    bool outputCut = false; // it wrote more than the limit to one of them
};

// Runs every program at once and returns when all have ended.
void runChildren(std::vector<ChildRun>& runs, std::size_t outputLimit);

} // namespace quillmere::cli
