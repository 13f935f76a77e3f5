/*
 * Checks a plan before it is sent by playing it through on a copy of the discovered addresses.
 * unsafeLines comes first and judges each line alone, without the network. checkPlan then compares
 * each line with the discovered devices, with the lines before it and with the address rules, and
 * moves the device in its AddressBook only if the line would be sent. The run uses the same
 * AddressBook and comparisons, so both judge a line alike.
 */
#include "tools/cli/plan_check.h"

#include <algorithm>

#include "presentation/change_record.h"
#include "platform/ipv4.h"
#include "presentation/device_text.h"
#include "tools/cli/device_lookup.h"
#include "tools/cli/rule_text.h"

namespace quillmere::cli {

namespace {

// The first line after `index` that moves `mac` away from `address`, or null.
const PlanLine* laterMove(const std::vector<PlanLine>& plan, std::size_t index, const MacAddress& mac,
                          std::uint32_t address)
{
    const auto found = std::find_if(plan.begin() + static_cast<std::ptrdiff_t>(index) + 1, plan.end(),
                                    [&](const PlanLine& l) { return l.mac == mac && l.ipAddress != address; });
    // The pointer leads into `plan` and holds only while that vector is unchanged.
    return found == plan.end() ? nullptr : &*found;
}

} // namespace

// The book works on its own copy, so moves leave the caller's discovery as it was.
AddressBook::AddressBook(const std::vector<DeviceRecord>& discovered) : devices_(discovered)
{
}

const DeviceRecord* AddressBook::holder(const NetConfigSettings& settings) const
{
    // Other rules may be broken too, so the list is searched for the one about the holder.
    for (const AddressProblem& problem : addressProblems(settings, devices_))
        if (problem.rule == AddressRule::AddressInUse)
            return findDevice(devices_, problem.holder);
    return nullptr;
}

void AddressBook::moved(const MacAddress& mac, std::uint32_t address)
{
    // A MAC that was not discovered matches nothing and changes nothing.
    for (DeviceRecord& device : devices_)
        if (device.mac == mac)
            device.ipAddress = address;
}

std::string addressInUseText(std::uint32_t address, const DeviceRecord& holder)
{
    const std::string name = escapeControls(decodeDeviceField(holder.name, TextFieldSize));
    return "address " + platform::dottedQuadFromNetworkOrder(address) + " is already used by " + macText(holder.mac)
           + (name.empty() ? std::string() : " (" + name + ")");
}

NetConfigSettings settingsOf(const PlanLine& line)
{
    return {line.ipAddress, line.subnetMask, line.gateway, line.mac};
}

bool isUnchanged(const PlanLine& line, const DeviceRecord& device)
{
    // The inner call turns the line into NetConfigSettings and the outer one turns that into the
    // form settingsOf(device) gives, so that like is compared with like.
    return settingsOf(device) == settingsOf(settingsOf(line));
}

std::vector<PlanError> unsafeLines(const std::vector<PlanLine>& plan)
{
    std::vector<PlanError> errors;
    for (const PlanLine& line : plan) {
        const auto problems = addressProblems(settingsOf(line));
        // Only the first problem is looked at, which counts on addressProblems listing hard ones
        // first. Column 0 means that the whole line is meant.
        if (!problems.empty() && problems.front().hard())
            errors.push_back({line.line, 0, ruleClause(problems.front())});
    }
    return errors;
}

std::vector<PlanProblem> checkPlan(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& discovered,
                                   bool force)
{
    std::vector<PlanProblem> problems;
    AddressBook addresses(discovered);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanLine& line = plan[i];
        bool skipped = false;
        // A line can collect several problems; once one of them skips it, `skipped` stays true.
        const auto add = [&](PlanProblem::Kind kind, std::string message, bool skips) {
            problems.push_back({line.line, kind, std::move(message), skips});
            skipped = skipped || skips;
        };
        const DeviceRecord* device = findDevice(discovered, line.mac);
        const bool found = device != nullptr;
        // This does not skip the line, so its other problems are still listed; the run itself ends
        // such a line as not found.
        if (!found)
            add(PlanProblem::NotFound, macText(line.mac) + " did not answer the discovery", false);
        for (std::size_t j = 0; j < i; ++j) {
            if (plan[j].mac == line.mac) {
                add(PlanProblem::DuplicateMac, macText(line.mac) + " is also on line " + std::to_string(plan[j].line),
                    true);
                break;
            }
        }
        // Nothing is sent to a device that has its planned settings already.
        if (found && !skipped && isUnchanged(line, *device))
            continue;
        // Several devices may be left without an address; that is no clash.
        bool givenTwice = false;
        // Earlier lines count even when they are skipped themselves, and the search stops at the
        // first match.
        for (std::size_t j = 0; j < i && line.ipAddress != 0 && !givenTwice; ++j) {
            givenTwice = plan[j].ipAddress == line.ipAddress;
            if (givenTwice)
                add(PlanProblem::DuplicateAddress,
                    "address " + platform::dottedQuadFromNetworkOrder(line.ipAddress) + " is also given on line "
                        + std::to_string(plan[j].line),
                    true);
        }
        // The soft address rules; the hard ones refuse the plan before this.
        for (const AddressProblem& rule : addressProblems(settingsOf(line), addresses.devices())) {
            if (rule.rule == AddressRule::GatewayOutsideSubnet) {
                add(PlanProblem::GatewayOutsideSubnet, ruleClause(rule), !force);
            } else if (rule.rule == AddressRule::AddressInUse && !givenTwice) {
                // The holder comes from the very list searched here, so it is found. When an
                // earlier line gave the same address, the book may already show that line's device
                // there, and `givenTwice` keeps the clash from being reported twice.
                const DeviceRecord& holder = *findDevice(addresses.devices(), rule.holder);
                std::string message = addressInUseText(line.ipAddress, holder);
                if (const PlanLine* move = laterMove(plan, i, holder.mac, line.ipAddress))
                    message +=
                        "; line " + std::to_string(move->line) + " moves it away only later: put that line first";
                add(PlanProblem::AddressInUse, std::move(message), !force);
            }
        }
        // A skipped or absent device keeps its old address in the book and so still blocks later
        // lines that want it.
        if (found && !skipped)
            addresses.moved(line.mac, line.ipAddress);
    }
    return problems;
}

} // namespace quillmere::cli
