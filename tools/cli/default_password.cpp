/*
 * Picks the default password from the named file or else from the user's settings, and lets it
 * through only if it fits a request. A named file is final: when it cannot be read, the settings
 * are not tried instead.
 */
#include "tools/cli/default_password.h"

#include "protocol/exchanges.h"
#include "protocol/message.h"
#include "settings/user_settings.h"
#include "tools/cli/file_text.h"
#include "tools/cli/password_input.h"

namespace quillmere::cli {

std::optional<std::string> loadDefaultPassword(const std::string& passwordFile, std::string& problem)
{
    std::string password(ShippedDefaultPassword);
    std::string origin;
    if (!passwordFile.empty()) {
        std::string why;
        const auto content = readFileText(passwordFile, why);
        if (!content) {
            problem = "cannot read the default password file " + passwordFile + ": " + why;
            return std::nullopt;
        }
        // Without a line feed the whole file is the password. An empty first line gives an empty
        // password, not the shipped one.
        password = content->substr(0, content->find('\n'));
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        origin = passwordFile;
    } else {
        // The desktop program's own settings, read as it reads them.
        const auto settings = openUserSettings();
        // Assigned in either case, so settings that read well leave `problem` empty.
        if (problem = settings->problem(); !problem.empty())
            return std::nullopt;
        password = defaultDevicePassword(*settings);
        origin = settings->location();
    }
    if (!passwordFits(password)) {
        problem = "the default password in " + origin + " is longer than " + std::to_string(MaxPasswordLength)
                  + " characters, which devices cannot take";
        return std::nullopt;
    }
    return password;
}

} // namespace quillmere::cli
