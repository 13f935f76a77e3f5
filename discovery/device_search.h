#pragma once

#include <optional>

#include "discovery/worker.h"
#include "discovery/worker_host.h"
#include "platform/datagram_socket.h"
#include "protocol/device_record.h"
#include "protocol/mac_address.h"

namespace quillmere {

// What looking for one device came to.
struct DeviceSearch {
    CycleResult cycle;
    std::optional<DeviceRecord> device; // as it answered; none when it did not
};

// Looks for the device with `mac` with one discovery cycle on `socket`
// whose repeats go on until it answered (or they run
// out), so that a lost request or reply does not make a device that is there
// look absent. Every other device that answers lands in the table as in any
// cycle; the table is not emptied first. For confirming a change as well as
// for finding the device to change.
DeviceSearch findDeviceByMac(platform::DatagramSocket& socket, const MacAddress& mac, WorkerHost& host);

} // namespace quillmere
