#include "tools/cli/plan_check.h"

#include <algorithm>

#include "tools/cli/device_view.h"
#include "tools/cli/text_decoding.h"

namespace quillmere::cli {

namespace {

// Whether the plan moves `mac` to some address other than `address`.
bool planMovesAway(const std::vector<PlanLine>& plan, const MacAddress& mac, std::uint32_t address)
{
    return std::any_of(plan.begin(), plan.end(),
                       [&](const PlanLine& l) { return l.mac == mac && l.ipAddress != address; });
}

} // namespace

std::vector<PlanProblem> checkPlan(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& discovered)
{
    std::vector<PlanProblem> problems;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanLine& line = plan[i];
        const auto add = [&](PlanProblem::Kind kind, std::string message) {
            problems.push_back({line.line, kind, std::move(message)});
        };
        if (!findDevice(discovered, line.mac))
            add(PlanProblem::NotFound, macString(line.mac) + " did not answer the discovery");
        for (std::size_t j = 0; j < i; ++j) {
            if (plan[j].mac == line.mac) {
                add(PlanProblem::DuplicateMac,
                    macString(line.mac) + " is also on line " + std::to_string(plan[j].line));
                break;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (plan[j].ipAddress == line.ipAddress) {
                add(PlanProblem::DuplicateAddress, "address " + addressString(line.ipAddress) +
                                                       " is also given on line " + std::to_string(plan[j].line));
                break;
            }
        }
        for (const DeviceRecord& device : discovered) {
            if (device.mac != line.mac && device.ipAddress != 0 && device.ipAddress == line.ipAddress &&
                !planMovesAway(plan, device.mac, line.ipAddress)) {
                add(PlanProblem::AddressInUse, "address " + addressString(line.ipAddress) + " is already used by " +
                                                   macString(device.mac) + " (" +
                                                   escapeControls(decodeDeviceField(device.name, TextFieldSize)) + ")");
                break;
            }
        }
        if (line.gateway != 0 && (line.gateway & line.subnetMask) != (line.ipAddress & line.subnetMask))
            add(PlanProblem::GatewayOutsideSubnet,
                "gateway " + addressString(line.gateway) + " is outside the subnet " +
                    addressString(line.ipAddress & line.subnetMask) + " mask " + addressString(line.subnetMask) +
                    " of " + addressString(line.ipAddress));
    }
    return problems;
}

} // namespace quillmere::cli
