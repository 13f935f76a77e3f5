#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discovery/worker_host.h"
#include "protocol/device_record.h"

namespace quillmere::cli {

// The worker's host for a process without windows: nothing to post, no
// adapter dialog (the system chooses unless --adapter said otherwise), boxes
// go to standard error, and the exit is left to the command.
class CliHost : public WorkerHost {
public:
    void postUpdateDiscovery() override {}
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string& caption, const std::string& text) override;
    void exitProcess(int code) override { exitCode_ = code; }

    std::optional<int> requestedExit() const { return exitCode_; }

private:
    std::optional<int> exitCode_;
};

// Sets the protocol socket up exactly as the worker does, bound to the
// adapter (host byte order; 0 for none) when one is given. False when that
// failed; the reason is on standard error by then.
bool openProtocolSocket(std::uint32_t adapterHostOrder, CliHost& host);

// One discovery cycle; the devices that answered, sorted by address.
std::vector<DeviceRecord> discoverDevices(CliHost& host);

} // namespace quillmere::cli
