/*
 * Locates the desktop program's settings file and looks up one text value in INI text. Neither
 * public function opens the file: one builds its path, the other works on content handed to it.
 * readIniValue walks the lines, remembers whether the current section is the wanted one, and sends
 * a matching value through trimmed, unescaped and unwrapped, in that order, since an '@' marker
 * can only be recognised once the quotes are gone.
 */
#include "tools/cli/settings_file.h"

#include <cstdlib>

namespace quillmere::cli {

namespace {

// '\r' is dropped only at the end, where a CRLF line leaves it after the split at '\n'.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Gives -1 for what is no digit in `base`: '9' is 9 in base 16 but -1 in base 8.
int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Undoes the quoting and the escapes; an unquoted ';' starts a comment.
std::string unescaped(std::string_view raw)
{
    std::string value;
    bool quoted = false;
    std::size_t keptLength = 0;  // up to the last character that is not unquoted white space
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
            // White space inside quotes counts: `"a "` keeps both characters, while `a  ; note` is
            // cut to one.
            keptLength = value.size();
            continue;
        }
        if (!quoted && c == ';')
            break;
        if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[++i];
            static constexpr std::string_view Plain = "abfnrtv";
            static constexpr std::string_view Control = "\a\b\f\n\r\t\v";
            if (const auto at = Plain.find(e); at != std::string_view::npos) {
                value += Control[at];
            } else if (e == 'x' || digitValue(e, 8) >= 0) {
                const int base = e == 'x' ? 16 : 8;
                if (e == 'x') ++i;
                int code = 0;
                // At most two hex or three octal digits: \x41 gives 4 * 16 + 1 = 65, 'A', and so
                // does \101.
                for (int n = 0; n < (base == 16 ? 2 : 3) && i < raw.size() && digitValue(raw[i], base) >= 0; ++n, ++i)
                    code = code * base + digitValue(raw[i], base);
                // The digit loop stops one past the last digit; without this step the outer ++i
                // would swallow the next character.
                --i;
                value += static_cast<char>(code);
            } else {
                value += e;  // \" \' \\ \? and anything else stand for themselves
            }
            keptLength = value.size();
            continue;
        }
        value += c;
        if (quoted || (c != ' ' && c != '\t'))
            keptLength = value.size();
    }
    value.resize(keptLength);
    return value;
}

std::optional<std::string> unwrapped(std::string value)
{
    if (value.empty() || value.front() != '@')
        return value;
    if (value.starts_with("@@"))
        return value.substr(1);
    // "@String(abc)" has 12 characters: 12 - 8 - 1 leaves the 3 between the brackets.
    for (std::string_view wrapper : {"@String(", "@ByteArray("})
        if (value.starts_with(wrapper) && value.back() == ')')
            return value.substr(wrapper.size(), value.size() - wrapper.size() - 1);
    return std::nullopt;
}

} // namespace

std::string settingsFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
    if (config && config[0] == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/Tarq/quillmere.conf";
}

std::optional<std::string> readIniValue(std::string_view content, std::string_view section, std::string_view key)
{
    bool inSection = false;
    std::optional<std::string> found;
    while (!content.empty()) {
        const std::size_t newline = content.find('\n');
        const std::string_view line = trimmed(content.substr(0, newline));
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A lone "[" already fails the test for ']', so size() - 2 cannot wrap around.
            inSection = line.back() == ']' && line.substr(1, line.size() - 2) == section;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != key)
            continue;
        // A later entry of another kind also replaces an earlier text, and the result is then
        // none.
        found = unwrapped(unescaped(trimmed(line.substr(equals + 1))));  // a later entry wins
    }
    return found;
}

} // namespace quillmere::cli
