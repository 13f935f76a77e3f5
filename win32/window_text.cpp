/*
 * Converts between the program's UTF-8 and the UTF-16 of Win32 for window texts and message boxes.
 * The boxes block until answered and share the product name as their caption.
 */
#include "win32/window_text.h"

#include "platform/wide_text.h"
#include "presentation/device_text.h"
#include "presentation/window_texts.h"

namespace quillmere::win32 {

void setWindowText(HWND window, const std::string& utf8)
{
    SetWindowTextW(window, platform::wideText(utf8).c_str());
}

void setItemText(HWND dialog, int id, const std::string& utf8)
{
    setWindowText(GetDlgItem(dialog, id), utf8);
}

std::string windowText(HWND window)
{
    // The length excludes the terminator, hence the extra unit; the resize then cuts to what was
    // really copied. For "250" the buffer holds 4 units and ends at 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::utf8Text(text);
}

std::string shownDeviceText(std::string_view bytes)
{
    // Decoded first, so that the escaping works on UTF-8 and not on the device's raw bytes.
    return escapeControls(deviceTextUtf8(bytes));
}

void showProgramMessage(HWND owner, const std::string& text)
{
    MessageBoxW(owner, platform::wideText(text).c_str(), platform::wideText(texts::ProductName).c_str(), MB_OK);
}

bool askProgramQuestion(HWND owner, const std::string& text)
{
    // A box that could not be shown returns 0, which counts as No.
    return MessageBoxW(owner, platform::wideText(text).c_str(), platform::wideText(texts::ProductName).c_str(),
                       MB_YESNO | MB_ICONQUESTION)
           == IDYES;
}

} // namespace quillmere::win32
