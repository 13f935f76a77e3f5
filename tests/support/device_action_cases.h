#pragma once

#include <optional>
#include <string>
#include <vector>

#include "presentation/device_actions.h"

// What the device actions do, as cases any window can run: the device as
// the simulator plays it, what the user answers, and what the user is told.
// tests/presentation runs them through a recording host; a window's test
// answers its own dialogs with the same answers.

namespace quillmere::test {

enum class DeviceAction { SetIp, Configure };

// The simulated device: MAC 02:00:00:00:00:01 at ActionDeviceAddress (or
// none), mask 255.0.0.0; a second device at ActionOtherAddress is listed
// beside it.
inline constexpr char ActionDeviceAddress[] = "127.0.5.10";
inline constexpr char ActionNewAddress[] = "127.0.5.20";
inline constexpr char ActionOtherAddress[] = "127.0.5.30";

struct ActionCase {
    const char* name;
    DeviceAction action;
    // The device.
    bool hasAddress = true;
    const char* devicePassword = "qhzt";
    bool webPage = true; // it answers on the web port
    bool silent = false; // it answers no request at all
    // The user: Set IP Address's entries (also when Configure opens it first).
    const char* entered = ActionNewAddress;
    const char* gateway = "0.0.0.0";
    std::string defaultPassword = "qhzt";
    std::vector<std::optional<std::string>> passwords{}; // at each prompt in turn; none: Cancel
    bool sendAnyway = false;                             // the answer to a question
    bool browserOpens = true;
    // What the user is told, in order (messages and questions alike).
    std::vector<ActionText> said{};
    // What it came to.
    int passwordPrompts = 0;
    std::size_t netConfigRequests = 0; // as the device received them
    std::size_t restartRequests = 0;
    const char* addressAfter = ActionDeviceAddress; // the device's address afterwards ("0.0.0.0": none)
    bool rediscovered = false;                      // the table was refilled and the list told
    // Set IP Address only: whether the dialog closes, else which field it
    // takes the user to.
    bool sent = true;
    AddressField mend = AddressField::Address;
    bool pageOpened = false; // Configure: the page at the device's (new) address
};

const std::vector<ActionCase>& actionCases();

} // namespace quillmere::test
