/*
 * Runs one discovery cycle aimed at a MAC, then reads that device from the shared table.
 */
#include "discovery/device_search.h"

#include "discovery/device_table.h"

namespace quillmere {

DeviceSearch findDeviceByMac(platform::DatagramSocket& socket, const MacAddress& mac, WorkerHost& host)
{
    DeviceSearch search;
    search.cycle = runDiscoveryCycle(socket, host, mac);
    // After a failed cycle device stays empty, even if the table holds the MAC from earlier.
    if (!search.cycle.failed())
        search.device = deviceTable().recordFor(mac);
    return search;
}

} // namespace quillmere
