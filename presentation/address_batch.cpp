/*
 * Gives the devices of a planned range their addresses in turn and collects one record for each
 * device reached. runAddressBatch drives a RangeRun and hands each entry to changeOne, which
 * compares, checks the new address, sends, confirms and checks the page, and returns as soon as a
 * step settles the result. One OncePerBatch and one list of known devices serve the whole loop, so
 * a password answer and a device's new place carry over to later devices.
 */
#include "presentation/address_batch.h"

#include <algorithm>
#include <optional>

#include "discovery/exchange_route.h"
#include "discovery/find_device.h"
#include "discovery/host_at_address.h"
#include "discovery/pinger.h"
#include "platform/ipv4.h"
#include "presentation/change_steps.h"
#include "presentation/program_texts.h"
#include "protocol/channel.h"
#include "protocol/mac_address.h"

namespace quillmere {

namespace {

// The set-address flow's side of the window, with the password asked once
// for the whole batch.
class OncePerBatch : public FlowHost {
public:
    explicit OncePerBatch(AddressBatchHost& host) : host_(host) {}

    // Has to come before setDeviceAddress for each device, because devicePassword() dereferences
    // this pointer. It points into the run's plan, which outlives the call.
    void startDevice(const DeviceRecord& device) { device_ = &device; }

    std::optional<std::string> devicePassword() override
    {
        // A cancelled prompt leaves password_ empty, so a separate flag is needed: testing
        // password_ would ask again at the next device.
        if (!asked_) {
            asked_ = true;
            password_ = host_.devicePassword(*device_);
        }
        return password_;
    }
    void wait(FlowStep, const std::function<void()>& work) override { host_.wait(work); }

private:
    AddressBatchHost& host_;
    const DeviceRecord* device_ = nullptr;
    bool asked_ = false;
    std::optional<std::string> password_;
};

ChangeRecord changeOne(const RangeEntry& entry, const std::string& defaultPassword, std::vector<DeviceRecord>& listed,
                       AddressBatchHost& host, OncePerBatch& flow)
{
    const NetConfigSettings& settings = entry.settings;
    ChangeRecord record = startedRecord(settings.mac, &entry.device, settingsOf(settings));
    if (record.before == record.planned) {
        recordUnchanged(record);
        return record;
    }

    std::optional<AddressProblem> hostThere;
    // The result comes back through the captured reference and is read right after, so wait() must
    // not return before the work is done.
    host.wait([&] { hostThere = hostAtAddress(settings, entry.device.ipAddress, listed); });
    if (hostThere
        && !host.askQuestion({ActionText::SendAnyway,
                              fillIn(texts::AssignSendAnyway,
                                     {macText(settings.mac), platform::dottedQuadFromNetworkOrder(settings.ipAddress),
                                      hostThere->message})})) {
        endRecord(record, words::NotSent, "skipped: " + ruleClause(*hostThere));
        return record;
    }

    const SetAddressRequest request{settings, defaultPassword, entry.device.ipAddress != 0, false};
    flow.startDevice(entry.device);
    const SetAddressOutcome outcome = setDeviceAddress(request, flow);
    const ExchangeResult result = outcome.exchanges.result();
    // Recorded before the outcome is judged, so that records of refused and unconfirmed changes
    // show this step too.
    addStep(record, "set", exchangeResultWord(result));
    if (outcome.change == ChangeOutcome::NotSet) {
        recordNotSet(record, result, refusalWords(outcome.exchanges));
        return record;
    }
    if (outcome.change == ChangeOutcome::Unknown) {
        endRecord(record, words::Unconfirmed, UnknownChangeText);
        return record;
    }

    host.deviceConfirming(entry);
    const Confirmation confirmation = confirmChange(settings, [&] {
        std::optional<DeviceRecord> found;
        host.wait([&] { found = findDeviceByMac(protocolDatagrams(), settings.mac); });
        return found;
    });
    if (confirmation.device) {
        // Later devices' checks see it where it is now.
        const auto listedDevice =
            std::find_if(listed.begin(), listed.end(), [&](const DeviceRecord& d) { return d.mac == settings.mac; });
        // Done before recordConfirmation can end the function, so the list follows the device even
        // when the confirmation is not accepted.
        if (listedDevice != listed.end())
            listedDevice->ipAddress = confirmation.device->ipAddress;
    }
    if (!recordConfirmation(record, confirmation))
        return record;

    bool answers = false;
    const std::uint32_t route = routeToDevice(settings.mac);
    host.wait([&] { answers = Pinger::rawPing(settings.ipAddress, route); });
    recordPage(record, answers);
    return record;
}

} // namespace

BatchOutcome runAddressBatch(RangePlan plan, const std::string& defaultPassword, std::vector<DeviceRecord> listed,
                             AddressBatchHost& host)
{
    // The run owns the plan from here on and never alters its entries, so the pointers from next()
    // hold until the loop ends.
    RangeRun run(std::move(plan));
    OncePerBatch flow(host);
    BatchOutcome outcome;
    while (const RangeEntry* entry = run.next()) {
        // Asked only while a device is left, so a stop requested during the last device does not
        // mark the batch as stopped.
        if (host.stopRequested()) {
            run.cancel();
            break;
        }
        host.deviceStarting(*entry, run.done());
        ChangeRecord record = changeOne(*entry, defaultPassword, listed, host, flow);
        // next() gives the same entry until this call, so each pass must reach it. It reads the
        // record's result before the record is moved away.
        run.finished(record.result == words::Ok || record.result == words::Unchanged);
        outcome.records.push_back(std::move(record));
    }
    outcome.size = run.size();
    outcome.succeeded = run.succeeded();
    outcome.stopped = run.cancelled();
    return outcome;
}

} // namespace quillmere
