#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/address_rules.h"
#include "protocol/device_record.h"
#include "tools/cli/plan.h"

namespace quillmere::cli {

struct PlanProblem {
    enum Kind { NotFound, DuplicateMac, DuplicateAddress, AddressInUse, GatewayOutsideSubnet, HostAnswers };
    int line = 0;
    Kind kind = NotFound;
    std::string message;
    // A line that would clash with another line or with a device on the
    // network, or break a soft address rule without --force; a real run
    // skips it rather than send it.
    bool skips = false;
    bool skipsLine() const { return skips; }
};

// The addresses of the discovered devices as a run changes them, line by
// line: a plan is carried out in its order, so an address is free for a line
// only once the device that had it has been moved by an earlier line.
class AddressBook {
public:
    explicit AddressBook(const std::vector<DeviceRecord>& discovered);

    // The devices with the addresses they have now, for the address rules.
    const std::vector<DeviceRecord>& devices() const { return devices_; }
    // The device other than settings.mac that holds settings.ipAddress now,
    // by the address rules; null when there is none.
    const DeviceRecord* holder(const NetConfigSettings& settings) const;
    void moved(const MacAddress& mac, std::uint32_t address);

private:
    std::vector<DeviceRecord> devices_;
};

// "address 10.0.0.5 is already used by 02:00:00:00:00:01 (Lobby)".
std::string addressInUseText(std::uint32_t address, const DeviceRecord& holder);

NetConfigSettings settingsOf(const PlanLine& line);

// Whether `device` has the line's settings already, so that nothing needs sending.
bool isUnchanged(const PlanLine& line, const DeviceRecord& device);

// The hard address rules each line breaks: these plans are refused whole,
// before anything is sent, as lines that do not parse are.
std::vector<PlanError> unsafeLines(const std::vector<PlanLine>& plan);

// Everything that looks wrong with `plan` against the devices that answered,
// in plan order, as a run in which every line that is sent succeeds would
// meet it. With `force` the soft address rules warn but do not skip.
std::vector<PlanProblem> checkPlan(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& discovered,
                                   bool force = false);

} // namespace quillmere::cli
