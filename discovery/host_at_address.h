#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "discovery/address_rules.h"
#include "protocol/device_record.h"

namespace quillmere {

// Whether `address` (network byte order) lies in the subnet of one of this
// host's adapters.
bool onLocalSubnet(std::uint32_t address);

// Whether any host answers at `address` (network byte order): a TCP
// connection attempt to the web port that is accepted or refused within
// `limit` shows one; an attempt without an answer (on the local subnet: a
// neighbour lookup that found no one) shows none. Bound to
// discoveryAdapter() when one is set.
bool hostAnswersAt(std::uint32_t address, std::chrono::milliseconds limit);

// The soft rule AddressAnswers for giving a device `settings`: before a
// change to an address on this host's own subnets that no listed device
// has, a host that already answers there is another machine, a printer or a
// router the list cannot show. None when no host answers, or when the rule
// does not apply: the device keeps its own address, the address is 0.0.0.0,
// outside the adapters' subnets, or a listed device has it (AddressInUse
// says so), or when the unlisted addresses beside it answer too: a network that
// answers at every address says nothing of one. Waits up to
// timing().hostCheckLimit.
std::optional<AddressProblem> hostAtAddress(const NetConfigSettings& settings, std::uint32_t currentAddress,
                                            std::span<const DeviceRecord> listed = {});

} // namespace quillmere
