#include "tools/cli/file_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace quillmere::cli {

namespace {

std::string sizeText(std::size_t bytes)
{
    return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                      : std::to_string(bytes) + " bytes";
}

// Reads at most `limit` bytes and one more, which tells that there was more.
std::optional<std::string> readLimited(std::istream& stream, std::string& problem, std::size_t limit)
{
    std::string content;
    char buffer[65536];
    while (stream) {
        stream.read(buffer, sizeof buffer);
        content.append(buffer, static_cast<std::size_t>(stream.gcount()));
        if (content.size() > limit) {
            problem = "it is larger than " + sizeText(limit);
            return std::nullopt;
        }
    }
    if (stream.bad()) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    return content;
}

} // namespace

std::optional<std::string> readFileText(const std::string& path, std::string& problem, std::size_t limit)
{
    if (path == "-")
        return readLimited(std::cin, problem, limit);
    // A directory opens like a file and then reads as if it were empty.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        problem = std::strerror(EISDIR);
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    return readLimited(file, problem, limit);
}

} // namespace quillmere::cli
