#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/exchanges.h"
#include "protocol/message.h"

namespace quillmere::devsim {

// The name a simulated device has unless it is given another, and what its
// page shows for a device that sends none.
inline constexpr char DefaultDeviceName[] = "Tarq device";

// One simulated device: what it answers with, and how it misbehaves for tests.
struct SimDevice {
    MacAddress mac{};
    std::uint32_t ipAddress = 0, subnetMask = 0, gateway = 0; // network byte order
    std::optional<std::string> name = DefaultDeviceName;      // nullopt: the reply carries no TagName
    int productCode = 1;                                      // sent as one byte (0..255)
    std::string productText;                                  // empty: no TagProductText
    int auxCode = 0;
    std::string auxText; // empty: no TagAuxText
    std::string password{ShippedDefaultPassword};
    std::string refusalMessage = "Invalid password"; // empty: refusal without TagDeviceMessage
    // knobs for tests
    bool silent = false;      // answers nothing at all
    bool answerTwice = false; // every reply is sent twice, as a network that duplicates datagrams delivers it
    int replyDelayMs = 0;     // every reply is sent this late
    int floodMs = 0;          // re-sends its DiscoveryReply without pause this long after each request
    std::optional<std::uint8_t> resultFlag;                // forces this TagResultFlag on NetConfig/Reboot replies
    std::vector<std::vector<std::uint8_t>> extraDatagrams; // sent raw after its DiscoveryReply
    bool revertsAfterRestart = false; // acknowledges new settings, but comes back from its restart with the old ones
    bool goneAfterRestart = false;    // never answers again once it restarted
    int appearsAfterMs = 0;           // silent this long after the simulator started, as a device cabled later
};

struct SimulatorOptions {
    bool http = true; // serve a small page on port `httpPort` of every device address
    std::uint16_t httpPort = WebPort;
    int rebootSilenceMs = 3000; // after a RebootReply the device is silent this long (also its web page)
    // The link on which the devices hear the discovery group. Behind an adapter
    // of the --adapters test network this is that adapter's peer (qa1, qb1).
    std::string multicastInterface = "lo";
    // Each line given to logSink is followed by one with the datagram's bytes
    // in hexadecimal, to compare what two programs put on the wire.
    bool logBytes = false;
    // Called with each log line as it is made, on the simulator's thread.
    std::function<void(const std::string&)> logSink;
};

// What the simulator keeps of the requests it receives: counts, and the last
// few whole, so that no stream of datagrams can make it grow.
inline constexpr std::size_t RecentRequestCount = 64;
// Replies held back by replyDelayMs beyond this many are dropped, as an
// overloaded device drops them.
inline constexpr std::size_t MostDelayedReplies = 4096;

class Simulator {
public:
    explicit Simulator(std::vector<SimDevice> devices, SimulatorOptions options = {});
    ~Simulator(); // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool start(); // false (with a reason in error()) when it cannot listen
    void stop();
    std::string error() const;
    std::vector<SimDevice> devices() const; // current state: NetConfig applied
    // One line per datagram received and its raw bytes, in order: the last
    // RecentRequestCount of them.
    std::vector<std::string> log() const;
    std::vector<std::vector<std::uint8_t>> requests() const;
    // Every datagram received, and those that carry the magic and `type`.
    std::size_t datagramCount() const;
    std::size_t requestCount(std::uint16_t type) const;
    void waitForRequests(std::uint16_t type, std::size_t count, int timeoutMs) const; // for tests

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quillmere::devsim
