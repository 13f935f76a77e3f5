#include "platform/program_path.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace quillmere::platform {

std::string programPath()
{
    // A path may be longer than MAX_PATH; the call says so by filling the buffer.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return utf8Text(std::wstring_view(path.data(), length));
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

} // namespace quillmere::platform
