#include "tools/cli/messages.h"

#include <iostream>

namespace quillmere::cli {

void reportError(const std::string& message)
{
    std::cout << std::flush;
    std::cerr << ProgramName << ": " << message << std::endl;
}

} // namespace quillmere::cli
