/*
 * Prints errors on standard error, flushing standard output and clearing the progress display
 * first so that the two streams keep their order.
 */
#include "tools/cli/messages.h"

#include <algorithm>
#include <iostream>

#include "tools/cli/progress.h"

namespace quillmere::cli {

void reportError(const std::string& message)
{
    std::cout << std::flush;
    clearProgress();
    std::cerr << ProgramName << ": " << message << std::endl;
}

void reportLines(const std::string& text)
{
    // An empty text still reports one empty message, and "a\n" reports "a" and then an empty one.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        reportError(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace quillmere::cli
