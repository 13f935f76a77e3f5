#pragma once

#include <map>
#include <string>
#include <vector>

namespace quillmere::test {

struct TerminalRun {
    int exitCode = -1;           // -1: it did not exit normally
    int signal = 0;              // the signal that ended it, if one did
    std::string screen;          // everything the terminal showed
    bool echoAfterwards = false; // whether the terminal echoes typed characters once it has ended
};

// Runs the real quillmere-cli on a terminal of its own (a pseudo-terminal as
// its controlling terminal and standard streams). Once `prompt` appears on
// the screen, `typed` is typed; the run ends when the program does.
TerminalRun runCliOnTerminal(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment, const std::string& prompt,
                             const std::string& typed, int timeoutSeconds = 60);

} // namespace quillmere::test
