#include "tools/cli/password_input.h"

#include <iostream>

#include "protocol/message.h"
#include "tools/cli/terminal.h"

namespace quillmere::cli {

namespace {

// A line longer than this is not kept whole; it is refused anyway.
constexpr std::size_t ReadLimit = 4096;

PasswordEntry finish(std::string line, bool gotAnything)
{
    PasswordEntry entry;
    if (!gotAnything) {
        entry.problem = "no password was entered";
        return entry;
    }
    if (!passwordFits(line)) {
        entry.status = PasswordEntry::TooLong;
        entry.problem = "the password is longer than " + std::to_string(MaxPasswordLength)
                        + " characters, which devices cannot take";
        return entry;
    }
    entry.status = PasswordEntry::Entered;
    entry.password = std::move(line);
    return entry;
}

// What becomes of the rest of a line longer than ReadLimit.
enum class Overflow {
    Drain, // read to its end, so that a terminal does not hand it to the shell
    Stop,  // left unread, so that an endless line (from /dev/zero) ends at once
};

// One line through `next` (false at the end of the input), of which at most
// ReadLimit characters are kept: however long the line, memory stays small.
// False when the input ended before anything came.
template <typename Next>
bool readLine(Next next, Overflow overflow, std::string& line)
{
    bool gotAnything = false;
    char c = 0;
    while (next(c)) {
        gotAnything = true;
        if (c == '\n')
            break;
        if (line.size() < ReadLimit)
            line += c;
        else if (overflow == Overflow::Stop)
            break;
    }
    return gotAnything;
}

PasswordEntry readFromStandardInput()
{
    std::string line;
    const bool gotAnything = readLine([](char& c) { return static_cast<bool>(std::cin.get(c)); }, Overflow::Stop, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return finish(std::move(line), gotAnything);
}

PasswordEntry readFromTerminal(std::string_view prompt)
{
    QuietTerminal tty;
    if (!tty.isOpen()) {
        PasswordEntry entry;
        entry.problem = "there is no terminal to ask for the password on; give it with --password-stdin";
        return entry;
    }
    tty.write(prompt);
    std::string line;
    const bool gotAnything = readLine([&tty](char& c) { return tty.read(c); }, Overflow::Drain, line);
    if (!gotAnything)
        tty.write("\n");
    return finish(std::move(line), gotAnything);
}

} // namespace

bool passwordFits(std::string_view password)
{
    return password.size() <= MaxPasswordLength;
}

PasswordEntry readPassword(PasswordSource source, std::string_view prompt)
{
    return source == PasswordSource::Terminal ? readFromTerminal(prompt) : readFromStandardInput();
}

} // namespace quillmere::cli
