#include "tools/cli/default_password.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "discovery/profile.h"
#include "protocol/exchanges.h"
#include "protocol/message.h"
#include "tools/cli/password_input.h"
#include "tools/cli/settings_file.h"

namespace quillmere::cli {

namespace {

std::optional<std::string> readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

} // namespace

std::optional<std::string> loadDefaultPassword(const std::string& passwordFile, std::string& problem)
{
    std::string password(ShippedDefaultPassword);
    std::string origin;
    if (!passwordFile.empty()) {
        const auto content = readWhole(passwordFile);
        if (!content) {
            problem = "cannot read the default password file " + passwordFile + ": " + std::strerror(errno);
            return std::nullopt;
        }
        password = content->substr(0, content->find('\n'));
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        origin = passwordFile;
    } else if (const std::string path = settingsFilePath(); !path.empty()) {
        if (const auto content = readWhole(path)) {
            if (auto value = readIniValue(*content, SettingsSection, DefaultPasswordEntry)) {
                password = std::move(*value);
                origin = path;
            }
        }
    }
    if (!passwordFits(password)) {
        problem = "the default password in " + origin + " is longer than " + std::to_string(MaxPasswordLength) +
                  " characters, which devices cannot take";
        return std::nullopt;
    }
    return password;
}

} // namespace quillmere::cli
