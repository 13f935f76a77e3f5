/*
 * Converts between UTF-8 and UTF-16 in two calls each, one to measure and one to fill, and builds
 * readable texts for Win32 error codes on top of that.
 */
#include "platform/wide_text.h"

#include <windows.h>

namespace quillmere::platform {

std::wstring wideText(std::string_view utf8)
{
    // The API treats a length of 0 as an error, so an empty text is answered here.
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8Text(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string systemMessage(unsigned long error)
{
    // With ALLOCATE_BUFFER the system stores the address of its own buffer here, to be released
    // with LocalFree.
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring_view text(message ? message : L"", length);
    // "Access is denied.\r\n" loses its last three characters, so that a code can follow on the
    // same line.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.remove_suffix(1);
    std::string result = text.empty() ? "error" : utf8Text(text);
    // `text` is a view into this buffer, so the result has to be built before the buffer is freed.
    LocalFree(message);
    return result;
}

std::string systemErrorText(unsigned long error)
{
    return systemMessage(error) + " (" + std::to_string(error) + ")";
}

} // namespace quillmere::platform
