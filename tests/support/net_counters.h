#pragma once

namespace quillmere::test {

// The namespace's count of TCP connection attempts made so far (ActiveOpens
// in /proc/net/snmp); -1 when it cannot be read.
long tcpActiveOpens();

// The namespace's count of UDP datagrams dropped for a full receive buffer
// (RcvbufErrors); -1 when it cannot be read.
long udpReceiveBufferErrors();

} // namespace quillmere::test
