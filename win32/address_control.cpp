#include "win32/address_control.h"

#include <optional>
#include <string>

#include <commctrl.h>

#include "platform/ipv4.h"
#include "platform/wide_text.h"

namespace quillmere::win32 {

namespace {

constexpr UINT_PTR PasteSubclass = 1;

struct PastedAddress {
    std::uint32_t address;             // host order
    std::optional<std::uint32_t> mask; // host order, with /BITS
};

std::optional<PastedAddress> parsePasted(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    text.erase(0, start);

    std::optional<std::uint32_t> mask;
    if (const std::size_t slash = text.find('/'); slash != std::string::npos) {
        const std::string bits = text.substr(slash + 1);
        if (bits.empty() || bits.size() > 2 || bits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int prefix = std::stoi(bits);
        if (prefix > 32)
            return std::nullopt;
        mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
        text.resize(slash);
    }
    const std::optional<std::uint32_t> address = platform::hostOrderFromDottedQuad(text);
    if (!address)
        return std::nullopt;
    return PastedAddress{*address, mask};
}

std::optional<std::string> clipboardText(HWND owner)
{
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = platform::utf8Text(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

LRESULT CALLBACK fieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR maskControl)
{
    if (message == WM_PASTE) {
        if (const auto text = clipboardText(field)) {
            if (const auto pasted = parsePasted(*text)) {
                HWND control = GetParent(field);
                SendMessageW(control, IPM_SETADDRESS, 0, static_cast<LPARAM>(pasted->address));
                if (pasted->mask && maskControl != 0)
                    SendMessageW(reinterpret_cast<HWND>(maskControl), IPM_SETADDRESS, 0,
                                 static_cast<LPARAM>(*pasted->mask));
                return 0;
            }
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(field, fieldProc, PasteSubclass);
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

BOOL CALLBACK subclassField(HWND field, LPARAM maskControl)
{
    SetWindowSubclass(field, fieldProc, PasteSubclass, static_cast<DWORD_PTR>(maskControl));
    return TRUE;
}

} // namespace

std::uint32_t controlAddress(HWND control)
{
    DWORD address = 0;
    SendMessageW(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return platform::toNetworkOrder(address);
}

void setControlAddress(HWND control, std::uint32_t networkOrder)
{
    SendMessageW(control, IPM_SETADDRESS, 0, static_cast<LPARAM>(platform::toHostOrder(networkOrder)));
}

void acceptWholeAddressPastes(HWND control, HWND maskControl)
{
    EnumChildWindows(control, subclassField, reinterpret_cast<LPARAM>(maskControl));
}

} // namespace quillmere::win32
