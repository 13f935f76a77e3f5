#pragma once

#include <optional>
#include <string>

namespace quillmere::cli {

// The password tried first: the first line of `passwordFile` when one is
// named, else "DefaultPassword" in [General] of the desktop program's
// settings, else the shipped one. None, with `problem` set, when the named
// file cannot be read or the password is too long to send.
std::optional<std::string> loadDefaultPassword(const std::string& passwordFile, std::string& problem);

} // namespace quillmere::cli
