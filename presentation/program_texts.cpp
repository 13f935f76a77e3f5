/*
 * Fills placeholders in one pass, so a %1 inside an inserted value is not expanded again.
 */
#include "presentation/program_texts.h"

namespace quillmere {

std::string fillIn(std::string_view text, std::initializer_list<std::string> values)
{
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character below '1' wraps to a huge index, so %0 stays as written.
        const std::size_t index = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : values.size();
        if (text[i] == '%' && index < values.size()) {
            filled += values.begin()[index];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

} // namespace quillmere
