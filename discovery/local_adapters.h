#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// One IPv4 address of an interface that can carry anything: up and running
// (it has carrier), not loopback.
struct LocalAdapter {
    std::uint32_t address = 0; // host byte order
    std::uint32_t mask = 0;    // host byte order
    std::string name;          // the interface's name, e.g. "enp3s0"
};

// The host's adapters in the order the system lists them, asked anew on
// every call; empty when anything fails.
std::vector<LocalAdapter> localAdapters();

// The same list by position: 0 / 0 / "" when anything fails or `index` is
// out of range.
int localAddressCount();
std::uint32_t localAddressAt(int index);
std::string localAdapterNameAt(int index);

// "10.50.0.2 (enp3s0)", as the adapter dialog and the hints show an adapter.
std::string adapterText(const LocalAdapter& adapter);
// The adapter of `address` (host order) as adapterText shows it, or the bare
// dotted quad when the host no longer has it; with `known`, the name from that
// listing (one taken earlier, or one for a whole list of devices).
std::string adapterText(std::uint32_t address);
std::string adapterText(std::uint32_t address, const std::vector<LocalAdapter>& known);

// The adapters a device answered on (its record's receivedOn and
// alsoReceivedOn, network order) as adapterText shows them, with names from
// `adapters` (one listing for a whole list of devices): "10.50.0.2 (c0)", or
// two joined by ", "; "" when the system did not say.
std::string answeredOnText(std::uint32_t receivedOn, std::uint32_t alsoReceivedOn,
                           const std::vector<LocalAdapter>& adapters);

// Where a discovery request goes when no adapter has been chosen (host
// order, 0: nowhere in particular). With one adapter, that one; with several,
// the one the system's routes pick for the discovery group when they pick
// one of them, else the first.
std::uint32_t automaticAdapter();

// The adapter chosen for discovery, or none; network byte order both ways
// (0 sets none), as the sockets bound to it take it. Setting one ends a
// choice of all adapters.
std::optional<std::uint32_t> discoveryAdapter();
void setDiscoveryAdapter(std::uint32_t address);

// "All adapters": the socket is bound to none and every discovery request
// goes out of each adapter in turn; each device is then reached through the
// adapter its reply came in on.
bool allAdaptersChosen();
void chooseAllAdapters();

// Where a cycle sends its requests (host order): the chosen adapter; every
// adapter when all are chosen; else automaticAdapter(). Never empty: 0 stands
// for the system's default interface.
std::vector<std::uint32_t> discoveryTargets();

} // namespace quillmere
