#pragma once

#include <string>
#include <string_view>

namespace quillmere::cli {

enum class PasswordSource { Terminal, StandardInput };

struct PasswordEntry {
    enum Status { Entered, NotEntered, TooLong };
    Status status = NotEntered;
    std::string password; // only when Entered; may be empty, which is sent as an empty password
    std::string problem;  // what to tell the user otherwise
};

// One password: from the terminal with echo off (prompting with `prompt`), or
// one line of standard input. Passwords longer than MaxPasswordLength are
// refused here, so that nothing is sent with them.
PasswordEntry readPassword(PasswordSource source, std::string_view prompt);

// The length rule on its own, for passwords from elsewhere.
bool passwordFits(std::string_view password);

} // namespace quillmere::cli
