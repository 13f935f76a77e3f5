#pragma once

// What each field host of tests/netns/run-isolated should give, whichever
// program runs on it. The host is named by QUILLMERE_NETNS.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace quillmere::test {

struct FieldHost {
    const char* name;
    int adapters;       // usable adapters: up, with carrier, not loopback
    bool adapterChoice; // the window asks which adapter to use
    bool deviceFound;
    const char* failureText; // part of the message about a send that failed, or none
    const char* hintText;    // part of the hint when nothing answered, or none
};

inline constexpr char FirewallHintText[] = "udp sport 2362 accept";
inline constexpr char Unreachable[] = "could not be sent: Network is unreachable";
inline constexpr char NoCableIn[] =
    "with a cable in was found; the discovery request went to the system's default interface";

inline constexpr FieldHost FieldHosts[] = {
    {"cable", 1, false, true, nullptr, nullptr},
    {"link-local", 1, false, true, nullptr, nullptr},
    {"dead-adapter", 1, false, true, nullptr, nullptr},
    {"firewall", 1, false, false, nullptr, FirewallHintText},
    {"firewall-open", 1, false, true, nullptr, nullptr},
    {"two-adapters", 2, true, true, nullptr, nullptr},
    {"unplugged", 0, false, false, Unreachable, Unreachable},
    {"unplugged-routed", 0, false, false, nullptr, NoCableIn},
};

// The host this test runs on; fails the test when it is none of them.
inline const FieldHost& thisFieldHost()
{
    const char* mode = std::getenv("QUILLMERE_NETNS");
    for (const FieldHost& host : FieldHosts)
        if (mode && std::string(mode) == host.name)
            return host;
    ADD_FAILURE() << "not on a field host of run-isolated: " << (mode ? mode : "(none)");
    return FieldHosts[0];
}

inline std::string fieldVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// This side's address and the device's, as the host set them up.
inline std::string fieldAddress()
{
    return fieldVariable("QUILLMERE_FIELD_ADDRESS");
}
inline std::string fieldDevice()
{
    return fieldVariable("QUILLMERE_FIELD_DEVICE");
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace quillmere::test
