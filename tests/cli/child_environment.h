#pragma once

#include <map>
#include <string>
#include <vector>

namespace quillmere::test {

// This process's environment as NAME=value texts, with `overrides` set in
// place of any inherited entries of the same names.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides);

// Pointers to `texts` followed by a null, as exec and posix_spawn take them;
// valid while `texts` is.
std::vector<char*> pointers(std::vector<std::string>& texts);

} // namespace quillmere::test
