#pragma once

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

// Everything that looks wrong with `plan` against the devices that answered,
// in plan order.
std::vector<PlanProblem> checkPlan(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& discovered);

} // namespace quillmere::cli
