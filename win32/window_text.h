#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <windows.h>

#include "presentation/program_texts.h" // fillIn

namespace quillmere::win32 {

// UTF-8 inside, UTF-16 at the Win32 calls.
void setWindowText(HWND window, const std::string& utf8);
void setItemText(HWND dialog, int id, const std::string& utf8);
std::string windowText(HWND window);

// A device text as every surface shows it: UTF-8, controls escaped.
std::string shownDeviceText(std::string_view bytes);

// The program's message box: caption "Quillmere", OK, no icon. Returns once it
// is dismissed.
void showProgramMessage(HWND owner, const std::string& text);
// The same with Yes and No: true for Yes.
bool askProgramQuestion(HWND owner, const std::string& text);

} // namespace quillmere::win32
