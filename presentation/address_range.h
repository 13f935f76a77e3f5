#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "protocol/message.h"

namespace quillmere {

// Consecutive addresses for several devices at once, as the window's Assign
// Addresses gives them: from a start address, with one mask and gateway.
struct RangeRequest {
    std::uint32_t start = 0; // network byte order, as every address here
    std::uint32_t subnetMask = 0;
    std::uint32_t gateway = 0;
};

// One device of the range and what it is to get.
struct RangeEntry {
    DeviceRecord device{};
    NetConfigSettings settings{};
};

struct RangePlan {
    std::vector<RangeEntry> entries; // in the order the devices were given
    std::string refusal;             // why the range cannot be given; empty when it can
};

// The addresses for `devices`, in their order: from `request.start` on, one
// each, skipping an address that another device of `listed` has now (a
// device may keep its own), and the subnet's network and broadcast address.
// Refused, with nothing planned, when the start address breaks a hard
// address rule, or when the addresses would run past the end of the subnet.
RangePlan planRange(std::span<const DeviceRecord> devices, const RangeRequest& request,
                    std::span<const DeviceRecord> listed);

// A range carried out device by device, for a window's progress: which
// device is next, what came of each, and a stop between devices.
class RangeRun {
public:
    explicit RangeRun(RangePlan plan) : plan_(std::move(plan)) {}

    // The next device to configure; none once every device is done or the run was cancelled.
    const RangeEntry* next() const;
    // What came of the device next() gave; the run moves on to the one after.
    void finished(bool succeeded);
    // No device after the one in hand is sent anything.
    void cancel() { cancelled_ = true; }

    std::size_t done() const { return done_; }
    std::size_t size() const { return plan_.entries.size(); }
    std::size_t succeeded() const { return succeeded_; }
    bool cancelled() const { return cancelled_; }

private:
    RangePlan plan_;
    std::size_t done_ = 0;
    std::size_t succeeded_ = 0;
    bool cancelled_ = false;
};

} // namespace quillmere
