#pragma once

#include <string>

namespace quillmere {

// Why the last discovery may have found nothing, in lines a user can act on:
// where the request went (or why it could not go), the other adapters there
// are, and the firewall rule that lets the replies in. `otherAdapterAdvice`
// says how the program at hand picks another adapter; it follows the list of
// the others.
std::string nothingFoundHint(const std::string& otherAdapterAdvice);

} // namespace quillmere
