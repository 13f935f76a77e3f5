/*
 * Stores a window frame as one comma-separated settings entry and reads it back. Reading is all or
 * nothing: a missing, extra or unreadable number gives no frame, never a partly filled one.
 */
#include "presentation/stored_window_frame.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace quillmere {

namespace {

std::optional<int> wholeNumber(std::string_view text)
{
    constexpr std::string_view Blanks = " \t";
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(Blanks) - first + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use: "12px" gives 12 without an error, and
    // only the end check refuses it. A number too large for int sets the error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<WindowFrame> readWindowFrame(Profile& profile)
{
    const std::string stored = profile.readString(SettingsSection, WindowPlacementEntry, {});
    std::array<int, 4> numbers{};
    std::string_view rest = stored;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::size_t comma = rest.find(',');
        // A comma must follow each number but the last: "1,2,3" fails at i = 2, "1,2,3,4,5" at i =
        // 3.
        if ((comma == std::string_view::npos) != (i + 1 == numbers.size()))
            return std::nullopt;
        const auto number = wholeNumber(rest.substr(0, comma));
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    const WindowFrame frame{numbers[0], numbers[1], numbers[2], numbers[3]};
    // Left and top may be negative, as on a screen left of the main one.
    if (frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    return frame;
}

void writeWindowFrame(Profile& profile, const WindowFrame& frame)
{
    profile.writeString(SettingsSection, WindowPlacementEntry,
                        std::to_string(frame.left) + "," + std::to_string(frame.top) + "," + std::to_string(frame.width)
                            + "," + std::to_string(frame.height));
}

} // namespace quillmere
