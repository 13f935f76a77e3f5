/*
 * Lets the user pick a name and one of two file types, then writes the text made for that type.
 * saveAs asks for the name first and calls `content` only when there is one, so without a name
 * nothing is produced, written or said. A failure to open, write or close the file ends in the
 * same single message.
 */
#include "win32/save_file_dialog.h"

#include <fstream>

#include <commdlg.h>

#include "platform/wide_text.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

std::optional<SaveChoice> askSaveFile(HWND owner, const char* caption, FileType first, FileType second)
{
    wchar_t path[MAX_PATH] = L"";
    const std::wstring title = platform::wideText(caption);
    const std::wstring firstPattern = std::wstring(L"*.") + first.suffix;
    const std::wstring secondPattern = std::wstring(L"*.") + second.suffix;
    // The filter list: pairs of a description and a pattern, ending with an empty one.
    const std::wstring filters = platform::wideText(first.filter) + L'\0' + firstPattern + L'\0'
                                 + platform::wideText(second.filter) + L'\0' + secondPattern + L'\0' + L'\0';
    constexpr DWORD SecondFilterIndex = 2; // counted from 1
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // The dialog reads past the embedded terminators up to the empty entry, so `filters` has to
    // live until the call returns.
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = title.c_str();
    // A name typed without a suffix gets the chosen type's.
    dialog.lpstrDefExt = first.suffix;
    // The dialog itself confirms replacing a file, which is why saveAs truncates without asking;
    // browsing leaves the process's current directory as it was.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&dialog))
        return std::nullopt;

    const std::filesystem::path file(path);
    // The comparison ignores case, and extension() includes the dot, so one is put before
    // `wanted`.
    const auto hasSuffix = [&](const wchar_t* wanted) {
        return lstrcmpiW(file.extension().c_str(), (std::wstring(L".") + wanted).c_str()) == 0;
    };
    // With csv first and txt second, "list.txt" is the second type whatever the filter, "list.csv"
    // is the first even under the second filter, and "list.dat" follows the filter.
    const bool isSecond =
        hasSuffix(second.suffix) || (!hasSuffix(first.suffix) && dialog.nFilterIndex == SecondFilterIndex);
    return SaveChoice{file, isSecond};
}

void saveAs(HWND owner, const char* caption, FileType first, FileType second,
            const std::function<std::string(bool second)>& content, const char* failed)
{
    const std::optional<SaveChoice> choice = askSaveFile(owner, caption, first, second);
    if (!choice)
        return;
    const std::string text = content(choice->second);
    // Binary keeps the line ends exactly as `content` made them.
    std::ofstream out(choice->path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the test, so that a failure to flush the last buffered bytes is noticed too.
    out.close();
    if (!out)
        showProgramMessage(owner,
                           fillIn(failed, {platform::utf8Text(choice->path.wstring()), "it could not be written"}));
}

} // namespace quillmere::win32
