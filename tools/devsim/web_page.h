#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tools/devsim/simulator.h"

namespace quillmere::devsim {

// The page a device serves: plain HTML naming it. Device texts are escaped.
std::string devicePage(const SimDevice& device);
std::string escapeHtml(std::string_view text);

// What is at one local address: a device's page, or none (no device there, or
// its web server is down while it reboots).
struct PageAnswer {
    int status = 404;
    std::string body;
};

// One HTTP listener on 0.0.0.0:port for every device address; `lookup` is
// asked, on the server's threads, what the address a request came in on shows.
class WebServer {
public:
    using Lookup = std::function<PageAnswer(std::uint32_t localAddress)>;
    explicit WebServer(Lookup lookup);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool start(std::uint16_t port, std::string& error);
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quillmere::devsim
