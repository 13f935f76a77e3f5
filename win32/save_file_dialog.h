#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <windows.h>

namespace quillmere::win32 {

// One type a file may be saved as: the filter's text and its suffix ("csv").
struct FileType {
    const char* filter;
    const wchar_t* suffix;
};

struct SaveChoice {
    std::filesystem::path path;
    bool second; // saved as the second type
};

// The system's save dialog with two types, the first chosen at first. The
// name's own suffix decides the type; a name with neither suffix takes the
// chosen type's, and gets it when it has none.
std::optional<SaveChoice> askSaveFile(HWND owner, const char* caption, FileType first, FileType second);

// askSaveFile, then the file written whole with what `content` gives for
// the type (true: the second); a file that cannot be written is said with
// `failed` (%1: the file, %2: why).
void saveAs(HWND owner, const char* caption, FileType first, FileType second,
            const std::function<std::string(bool second)>& content, const char* failed);

} // namespace quillmere::win32
