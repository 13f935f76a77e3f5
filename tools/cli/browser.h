#pragma once

#include <string>

namespace quillmere::cli {

// Opens `url` in the user's default browser through xdg-open, the URL being
// one argument of its own (no shell sees it), or on Windows through the
// shell's "open" verb. False, with `problem`, when that cannot be started or
// reports a failure.
bool openInBrowser(const std::string& url, std::string& problem);

} // namespace quillmere::cli
