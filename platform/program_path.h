#pragma once

#include <string>

namespace quillmere::platform {

// The full path of the running program's file in UTF-8, as a firewall rule
// for this program names it; empty when the system cannot say. Windows only.
std::string programPath();

} // namespace quillmere::platform
