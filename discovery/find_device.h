#pragma once

#include <optional>

#include "platform/datagram_socket.h"
#include "protocol/device_record.h"
#include "protocol/message.h"

namespace quillmere {

// Looks for the device with `mac` with a discovery of its own on `socket`, repeated while
// it has not answered: the device table is emptied first, so that only an
// answer to this search counts, not a record from before the change. The
// device's record as it answered, or none when it did not answer. Runs on any
// thread; takes the table lock as a discovery cycle does.
std::optional<DeviceRecord> findDeviceByMac(platform::DatagramSocket& socket, const MacAddress& mac);

} // namespace quillmere
