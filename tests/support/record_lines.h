#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillmere::test {

// A record file (one JSON object per line), one parsed object per line; a
// line that is not whole JSON fails the test.
inline std::vector<nlohmann::ordered_json> recordLines(const std::string& path)
{
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        lines.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    }
    return lines;
}

} // namespace quillmere::test
