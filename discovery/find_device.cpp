#include "discovery/find_device.h"

#include "discovery/device_search.h"
#include "discovery/device_table.h"

namespace quillmere {

namespace {

// A search shows nothing: what it found is its result, and a failure is a
// device not found. The window's own worker, woken by the emptied table,
// refreshes its list.
class SearchHost : public WorkerHost {
public:
    void postUpdateDiscovery() override {}
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string&, const std::string&) override {}
    void exitProcess(int) override {}
};

} // namespace

std::optional<DeviceRecord> findDeviceByMac(const MacAddress& mac)
{
    deviceTable().clearAndRediscover();
    SearchHost host;
    return findDeviceByMac(mac, host).device;
}

} // namespace quillmere
