#pragma once

// A window's batch: the devices of a range given their addresses one after
// another, each as Set IP Address gives one, confirmed by its MAC at its new
// settings as a plan line is, and recorded in the words the command line's
// record uses.
#include <cstddef>
#include <string>
#include <vector>

#include "presentation/address_range.h"
#include "presentation/change_record.h"
#include "presentation/device_actions.h"

namespace quillmere {

// What a batch asks of the window that runs it: the device actions' dialogs
// and waits, and its progress. The device password is asked for once a
// batch, the first time a device refuses the default one; what the user gave
// then (none, when they cancelled) serves every later device. A host already
// answering at a device's new address is a question for that device alone
// (ActionText::SendAnyway): No leaves it out, and the batch goes on.
class AddressBatchHost : public ActionHost {
public:
    // Asked before each device: true stops the batch there (the user
    // cancelled); a device in hand is always finished first.
    virtual bool stopRequested() = 0;
    // The device about to be checked and sent its settings, after `done` others.
    virtual void deviceStarting(const RangeEntry& entry, std::size_t done) = 0;
    // The device took its settings and is looked for at them, for up to
    // timing().confirmLimit.
    virtual void deviceConfirming(const RangeEntry& entry) = 0;
};

struct BatchOutcome {
    std::vector<ChangeRecord> records; // one per device reached, in the range's order
    std::size_t size = 0;              // the devices in the range
    std::size_t succeeded = 0;         // seen at their new settings, their page answering; or there already
    bool stopped = false;              // the user stopped it before every device was reached
};

// Carries out `plan` device by device. A device at its new settings already
// is left alone ("unchanged"), so a range can be given again. Before each change, whether a host
// already answers at the new address (hostAtAddress, with `listed` as the
// window lists the devices); then the settings with `defaultPassword` and
// the host's devicePassword(), a restart when the device had an address;
// then the device looked for by its MAC until it answers at its new
// settings (timing().confirmLimit), and its page checked.
BatchOutcome runAddressBatch(RangePlan plan, const std::string& defaultPassword, std::vector<DeviceRecord> listed,
                             AddressBatchHost& host);

} // namespace quillmere
