#include "tools/cli/messages.h"

#include <iostream>

#include "tools/cli/device_view.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

void reportError(const std::string& message)
{
    std::cout << std::flush;
    clearProgress();
    std::cerr << ProgramName << ": " << message << std::endl;
}

std::string notRespondingText(std::uint32_t address)
{
    return "the device at " + addressString(address) + ":80 is not responding";
}

} // namespace quillmere::cli
