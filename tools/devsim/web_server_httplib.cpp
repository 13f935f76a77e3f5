#include "tools/devsim/web_page.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Brings the system's socket calls too.
#include <httplib.h>

#include "platform/ipv4.h"

namespace quillmere::devsim {

struct WebServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> ended{false};
};

WebServer::WebServer(Lookup lookup) : impl_(std::make_unique<Impl>())
{
    // The library's default adds SO_REUSEPORT, with which a second simulator
    // would quietly share the port instead of being told it is taken.
    impl_->server.set_socket_options([](socket_t socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    });
    impl_->server.Get(".*", [lookup = std::move(lookup)](const httplib::Request& request, httplib::Response& response) {
        PageAnswer answer;
        if (const auto local = platform::networkOrderFromDottedQuad(request.local_addr))
            answer = lookup(*local);
        response.status = answer.status;
        if (answer.status == 200)
            response.set_content(answer.body, "text/html; charset=utf-8");
        else
            response.set_content("No device at this address.\n", "text/plain");
    });
}

WebServer::~WebServer()
{
    stop();
}

bool WebServer::start(std::uint16_t port, std::string& error)
{
    errno = 0;
    if (!impl_->server.bind_to_port("0.0.0.0", port)) {
        error = "cannot listen on TCP port " + std::to_string(port)
                + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    impl_->thread = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->ended = true;
    });
    // stop() only reaches a server that is already running.
    while (!impl_->server.is_running() && !impl_->ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void WebServer::stop()
{
    if (!impl_->thread.joinable())
        return;
    impl_->server.stop();
    impl_->thread.join();
}

} // namespace quillmere::devsim
