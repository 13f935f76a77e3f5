#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace quillmere::test {

struct CliRun {
    int exitCode = -1; // -1: it did not end by itself
    std::string out;
    std::string err;
    std::size_t inputTaken = 0; // how much of `input` it read (or the pipe took) before it ended
};

// Runs the real quillmere-cli, as a user would, with `input` on its standard
// input and without a controlling terminal; `environment` entries override
// the inherited ones. Kills it after `timeoutSeconds`. With `interruptOn`,
// sends it SIGINT (as Ctrl+C would) once its standard output has that text.
CliRun runCli(const std::vector<std::string>& arguments, const std::string& input = "",
              const std::map<std::string, std::string>& environment = {}, int timeoutSeconds = 60,
              const std::string& interruptOn = "");

} // namespace quillmere::test
