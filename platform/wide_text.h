#pragma once

#include <string>
#include <string_view>

namespace quillmere::platform {

// UTF-8 <-> UTF-16, for the Windows calls that take and give wide texts.
// Invalid sequences become U+FFFD rather than ending the text.
std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

// The system's message for a Win32 error code, in UTF-8, without its code
// and final full stop ("error" when the system has none).
std::string systemMessage(unsigned long error);
// The same with its code: "Access is denied (5)".
std::string systemErrorText(unsigned long error);

} // namespace quillmere::platform
