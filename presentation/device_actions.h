#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/device_record.h"
#include "protocol/message.h"

// The main window's device actions without a toolkit: Configure, and the OK
// of Set IP Address with the address rules, the passwords, the probe and the
// rediscovery. A window implements ActionHost (its dialogs, its wait, its
// browser) and calls these; what they decide is the same in every window.

namespace quillmere {

// What an action tells the user; the text is in presentation/program_texts.h
// (or is an address rule's own sentence).
enum class ActionText {
    NotResponding,
    NoBrowser,
    SetIpFailed,
    SetIpRefused,
    RestartUnconfirmed,
    ChangeUnconfirmed,
    DefaultPasswordTooLong,
    PasswordTooLong,
    AddressRule, // a hard address rule's sentence
    SendAnyway,  // a question: the soft rules' sentences, one a line
};

struct ActionMessage {
    ActionText id;
    std::string text; // filled in, device texts escaped: plain text to show as it is
};

// What the actions ask of a window. Every call comes on the window's thread.
class ActionHost {
public:
    virtual ~ActionHost() = default;

    // Runs `work`, which waits on the network or the clock, with the busy
    // pointer showing; returns when it has ended, the window answering meanwhile.
    virtual void wait(const std::function<void()>& work) = 0;
    // A message box with OK.
    virtual void showMessage(const ActionMessage& message) = 0;
    // A question with Yes and No (No the default): true for Yes.
    virtual bool askQuestion(const ActionMessage& message) = 0;
    // The device refused the default password: the one the user enters for
    // `device`, none when the user cancels.
    virtual std::optional<std::string> devicePassword(const DeviceRecord& device) = 0;
    // The device table changed outside a discovery cycle: the main window
    // rebuilds its list (as on "UpdateDiscovery").
    virtual void tableChanged() = 0;
};

// The main window's own needs beyond the set-address sequence.
class ConfigureHost : public ActionHost {
public:
    // False when no browser could be started.
    virtual bool openUrl(const std::string& url) = 0;
    // A device without an address gets one first: the Set IP Address dialog
    // for `device`; the address it now has (network byte order), none when
    // the user cancelled or the change failed.
    virtual std::optional<std::uint32_t> setAddressFirst(const DeviceRecord& device) = 0;
};

// Configure: a device without an address gets one first; then its address is
// probed (attempts every timing().probeRetryPause within timing().probeLimit)
// and, once it answers, its page opened. `device` is the action's own copy.
void configureDevice(const DeviceRecord& device, ConfigureHost& host);

// The field the user is taken to when the settings are not sent.
enum class AddressField { Address, SubnetMask, Gateway };

struct SetIpRequest {
    DeviceRecord device; // as the dialog was opened for it
    NetConfigSettings entered{};
    std::vector<DeviceRecord> listed; // who has which address, for the address rules
    std::string defaultPassword;
};

struct SetIpOutcome {
    bool sent = false; // false: the dialog stays open for `mend`
    AddressField mend = AddressField::Address;
    bool taken = false; // the device has the new settings
};

// Set IP Address's OK: the address rules first (a hard one says why, soft
// ones are asked about together, a host already answering at the address
// among them); then the settings with the default password, the device's
// own password when it refuses that one, and a restart when the device had
// an address already; the settle pause and the probe; and, when the device
// answers at its new address, a rediscovery that keeps it there. Each way
// the change can fail is said in its own message.
SetIpOutcome setIpAddress(const SetIpRequest& request, ActionHost& host);

} // namespace quillmere
