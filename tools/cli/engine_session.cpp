#include "tools/cli/engine_session.h"

#include <iostream>

#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "protocol/channel.h"
#include "tools/cli/device_view.h"

namespace quillmere::cli {

void CliHost::showMessageBox(const std::string& caption, const std::string& text)
{
    std::cerr << (caption.empty() ? "" : caption + ": ") << text << std::endl;
}

bool openProtocolSocket(std::uint32_t adapterHostOrder, CliHost& host)
{
    // Before the set-up, so that it binds and picks the multicast interface
    // just as it does after the adapter dialog.
    if (adapterHostOrder != 0)
        setDiscoveryAdapter(adapterHostOrder);
    return setUpProtocolSocket(host) == 0 && !host.requestedExit();
}

std::vector<DeviceRecord> discoverDevices(CliHost& host)
{
    runDiscoveryCycle(protocolSocket(), host);
    std::vector<DeviceRecord> devices;
    deviceTable().forEachRecord([&](const DeviceRecord& record) { devices.push_back(record); });
    return sortedByAddress(std::move(devices));
}

} // namespace quillmere::cli
