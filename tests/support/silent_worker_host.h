#pragma once

#include <string>

#include <gtest/gtest.h>

#include "discovery/worker_host.h"

namespace quillmere::test {

// For tests that run the exchanges or a cycle on their own thread: the
// protocol socket's set-up needs a host for its failures, and none is expected.
class SilentWorkerHost : public WorkerHost {
public:
    void postUpdateDiscovery() override {}
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override { ADD_FAILURE() << "one-address host asked for an adapter"; }
    void showMessageBox(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    void exitProcess(int code) override { ADD_FAILURE() << "exit " << code; }
};

} // namespace quillmere::test
