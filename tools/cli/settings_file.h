#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::cli {

// The desktop program's settings file: $XDG_CONFIG_HOME (else ~/.config)
// /Tarq/quillmere.conf; empty when neither is known.
std::string settingsFilePath();

// The text value of `key` in `[section]` of an INI text as the desktop
// program's settings store writes it: quotes and backslash escapes undone,
// "@@" read as "@", "@String(...)" and "@ByteArray(...)" unwrapped; none when
// absent or when it holds a value of another kind.
std::optional<std::string> readIniValue(std::string_view content, std::string_view section, std::string_view key);

} // namespace quillmere::cli
