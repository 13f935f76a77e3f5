#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "presentation/device_rows.h"

// The texts both programs show, each in one place; the windows' own are in
// presentation/window_texts.h.

namespace quillmere::texts {

inline constexpr char Searching[] = "Searching...";
inline constexpr char NothingFound[] = "No devices found.";
// Before the adapters a device answered on, in a device row's tooltip.
inline constexpr char AnsweredOn[] = "Answered on ";
// %1: MaxDevices. Under the list when the device table is cut.
inline constexpr char ListCut[] =
    "The list stops at %1 devices: more answered than any real network holds, so something floods the network "
    "with replies. The devices that answered first are listed.";

// What the device actions say (presentation/device_actions.h), in both windows.
inline constexpr char NotResponding[] = "The device is not responding.";
// %1: the URL
#ifdef _WIN32
inline constexpr char NoBrowser[] =
    "Configuring the properties requires a browser such as Internet Explorer or Netscape, but a browser could not "
    "be found. If you do have a browser you can enter the following address yourself to configure the device: %1.";
#else
// What helps on Linux; the address on a line of its own, so that it is copied whole.
inline constexpr char NoBrowser[] =
    "Configuring the properties requires a web browser, but none could be started. Set a default web browser "
    "for your desktop (xdg-open opens addresses with it), or enter the following address in a browser yourself "
    "to configure the device:\n\n%1";
#endif
// %1: the error code
inline constexpr char SetIpFailed[] =
    "Failed to set IP address.\n\nThe device may not support remote ip setting.  Upgrade firmware and try "
    "again.\n\nError code: %1";
// %1: the error code, %2: the device's message
inline constexpr char SetIpRefused[] = "Failed to set IP address. Error code: %1\nMessage from device: %2";

// The device's reply to the change or to its restart was lost on the way.
inline constexpr char RestartUnconfirmed[] =
    "The device took its new IP address, but did not confirm that it restarted.\n\nIf it does not answer at its new "
    "address, restart it by hand: switch it off and on again.";
inline constexpr char ChangeUnconfirmed[] =
    "The device did not confirm its new IP address, and it did not answer when it was looked for afterwards, so it "
    "is not known whether it took the address.\n\nPress Refresh to look for it again: if it is listed with its "
    "old address, set the address again.";

// %1: the soft address rules the settings break, one per line
inline constexpr char SendAnyway[] = "%1\n\nSend these settings anyway?";

// Assign Addresses, before a device's change. %1: the device's MAC, %2: its
// new address, %3: the soft address rule it breaks
inline constexpr char AssignSendAnyway[] =
    "%1 is to get %2.\n\n%3\n\nSend this device its settings anyway? No leaves it out and goes on with the next "
    "device.";

// %1: MaxPasswordLength. Nothing was sent: the device is not to blame.
inline constexpr char DefaultPasswordTooLong[] =
    "The default password in the settings file (DefaultPassword in [General]) is longer than %1 characters, which "
    "devices cannot take, so nothing was sent to the device.\n\nShorten it in the settings file, or remove it to use "
    "the shipped password.";
inline constexpr char PasswordTooLong[] =
    "The password is longer than %1 characters, which devices cannot take, so nothing was sent to the device.";

} // namespace quillmere::texts

namespace quillmere {

// `text` with %1 to %9 replaced by `values` in order; a % followed by
// anything else stays as it is. Both windows fill the texts so.
std::string fillIn(std::string_view text, std::initializer_list<std::string> values);

} // namespace quillmere
