#include "discovery/find_device.h"

#include "discovery/device_search.h"
#include "discovery/device_table.h"

namespace quillmere {

std::optional<DeviceRecord> findDeviceByMac(platform::DatagramSocket& socket, const MacAddress& mac)
{
    deviceTable().clearAndRediscover();
    // A search shows nothing: what it found is its result, and a failure is a
    // device not found. The window's own worker, woken by the emptied table,
    // refreshes its list.
    SilentWorkerHost host;
    return findDeviceByMac(socket, mac, host).device;
}

} // namespace quillmere
