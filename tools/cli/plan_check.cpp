#include "tools/cli/plan_check.h"

#include <algorithm>

#include "discovery/device_text.h"
#include "tools/cli/device_view.h"

namespace quillmere::cli {

namespace {

// The first line after `index` that moves `mac` away from `address`, or null.
const PlanLine* laterMove(const std::vector<PlanLine>& plan, std::size_t index, const MacAddress& mac,
                          std::uint32_t address)
{
    const auto found = std::find_if(plan.begin() + static_cast<std::ptrdiff_t>(index) + 1, plan.end(),
                                    [&](const PlanLine& l) { return l.mac == mac && l.ipAddress != address; });
    return found == plan.end() ? nullptr : &*found;
}

} // namespace

AddressBook::AddressBook(const std::vector<DeviceRecord>& discovered)
{
    for (const DeviceRecord& device : discovered)
        entries_.push_back({&device, device.ipAddress});
}

const DeviceRecord* AddressBook::holder(std::uint32_t address, const MacAddress& mac) const
{
    if (address == 0)
        return nullptr;  // "no address" is no one's
    for (const Entry& entry : entries_)
        if (entry.address == address && entry.device->mac != mac)
            return entry.device;
    return nullptr;
}

void AddressBook::moved(const MacAddress& mac, std::uint32_t address)
{
    for (Entry& entry : entries_)
        if (entry.device->mac == mac)
            entry.address = address;
}

std::string addressInUseText(std::uint32_t address, const DeviceRecord& holder)
{
    const std::string name = escapeControls(decodeDeviceField(holder.name, TextFieldSize));
    return "address " + addressString(address) + " is already used by " + macString(holder.mac) +
           (name.empty() ? std::string() : " (" + name + ")");
}

std::vector<PlanProblem> checkPlan(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& discovered)
{
    std::vector<PlanProblem> problems;
    AddressBook addresses(discovered);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanLine& line = plan[i];
        bool skipped = false;
        const auto add = [&](PlanProblem::Kind kind, std::string message) {
            problems.push_back({line.line, kind, std::move(message)});
            skipped = skipped || problems.back().skipsLine();
        };
        const bool found = findDevice(discovered, line.mac) != nullptr;
        if (!found)
            add(PlanProblem::NotFound, macString(line.mac) + " did not answer the discovery");
        for (std::size_t j = 0; j < i; ++j) {
            if (plan[j].mac == line.mac) {
                add(PlanProblem::DuplicateMac,
                    macString(line.mac) + " is also on line " + std::to_string(plan[j].line));
                break;
            }
        }
        // Several devices may be left without an address; that is no clash.
        bool givenTwice = false;
        for (std::size_t j = 0; j < i && line.ipAddress != 0 && !givenTwice; ++j) {
            givenTwice = plan[j].ipAddress == line.ipAddress;
            if (givenTwice)
                add(PlanProblem::DuplicateAddress, "address " + addressString(line.ipAddress) +
                                                       " is also given on line " + std::to_string(plan[j].line));
        }
        const DeviceRecord* holder = givenTwice ? nullptr : addresses.holder(line.ipAddress, line.mac);
        if (holder) {
            std::string message = addressInUseText(line.ipAddress, *holder);
            if (const PlanLine* move = laterMove(plan, i, holder->mac, line.ipAddress))
                message += "; line " + std::to_string(move->line) + " moves it away only later: put that line first";
            add(PlanProblem::AddressInUse, std::move(message));
        }
        if (line.gateway != 0 && (line.gateway & line.subnetMask) != (line.ipAddress & line.subnetMask))
            add(PlanProblem::GatewayOutsideSubnet,
                "gateway " + addressString(line.gateway) + " is outside the subnet " +
                    addressString(line.ipAddress & line.subnetMask) + " mask " + addressString(line.subnetMask) +
                    " of " + addressString(line.ipAddress));
        if (found && !skipped)
            addresses.moved(line.mac, line.ipAddress);
    }
    return problems;
}

} // namespace quillmere::cli
