#include "tools/cli/file_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quillmere::cli {

std::optional<std::string> readFileText(const std::string& path, std::string& problem)
{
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
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

} // namespace quillmere::cli
