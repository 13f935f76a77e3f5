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
    // The later of two lines that cannot both be right; a real run skips it.
    bool skipsLine() const { return kind == DuplicateMac || kind == DuplicateAddress; }
};

// Everything that looks wrong with `plan` against the devices that answered,
// in plan order.
std::vector<PlanProblem> checkPlan(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& discovered);

} // namespace quillmere::cli
