#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/device_record.h"
#include "tools/cli/plan.h"

namespace quillmere::cli {

struct PlanProblem {
    enum Kind { NotFound, DuplicateMac, DuplicateAddress, AddressInUse, GatewayOutsideSubnet };
    int line = 0;
    Kind kind = NotFound;
    std::string message;
    // A line that would clash with another line or with a device on the
    // network; a real run skips it rather than make an address conflict.
    bool skipsLine() const { return kind == DuplicateMac || kind == DuplicateAddress || kind == AddressInUse; }
};

// The addresses of the discovered devices as a run changes them, line by
// line: a plan is carried out in its order, so an address is free for a line
// only once the device that had it has been moved by an earlier line.
class AddressBook {
public:
    explicit AddressBook(const std::vector<DeviceRecord>& discovered);

    // The discovered device other than `mac` that holds `address` now, or null.
    const DeviceRecord* holder(std::uint32_t address, const MacAddress& mac) const;
    void moved(const MacAddress& mac, std::uint32_t address);

private:
    struct Entry {
        const DeviceRecord* device;
        std::uint32_t address;
    };
    std::vector<Entry> entries_;
};

// "address 10.0.0.5 is already used by 02:00:00:00:00:01 (Lobby)".
std::string addressInUseText(std::uint32_t address, const DeviceRecord& holder);

// Everything that looks wrong with `plan` against the devices that answered,
// in plan order, as a run in which every line that is sent succeeds would meet it.
std::vector<PlanProblem> checkPlan(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& discovered);

} // namespace quillmere::cli
