#include "discovery/device_search.h"

#include "discovery/device_table.h"
#include "protocol/channel.h"

namespace quillmere {

DeviceSearch findDeviceByMac(const MacAddress& mac, WorkerHost& host)
{
    DeviceSearch search;
    search.cycle = runDiscoveryCycle(protocolDatagrams(), host, mac);
    if (!search.cycle.failed())
        search.device = deviceTable().recordFor(mac);
    return search;
}

} // namespace quillmere
