/*
 * Looks up single kernel counters by name in /proc/net/snmp, reading the file anew on each call.
 */
#include "tests/support/net_counters.h"

#include <fstream>
#include <sstream>
#include <string>

namespace quillmere::test {

namespace {

// /proc/net/snmp holds, per protocol, a line of names and a line of values.
long snmpCounter(const std::string& protocol, const std::string& name)
{
    std::ifstream snmp("/proc/net/snmp");
    std::string names;
    std::string values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        // The colon keeps Udp from matching the UdpLite line.
        if (names.rfind(protocol + ":", 0) != 0)
            continue;
        std::istringstream nameWords(names);
        std::istringstream valueWords(values);
        std::string word;
        std::string value;
        // Both lines open with the protocol word, so reading them in step keeps each name beside
        // its value.
        while (nameWords >> word && valueWords >> value)
            if (word == name)
                return std::stol(value);
    }
    return -1;
}

} // namespace

long tcpActiveOpens()
{
    return snmpCounter("Tcp", "ActiveOpens");
}

long udpReceiveBufferErrors()
{
    return snmpCounter("Udp", "RcvbufErrors");
}

} // namespace quillmere::test
