#include "tools/devsim/web_page.h"

#include <atomic>
#include <string>
#include <thread>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace quillmere::devsim {

namespace {

// What a page request may hold before its answer goes out; a probe sends none.
constexpr int MostRequestBytes = 8192;
// How often the listener looks whether it is to stop.
constexpr long StopCheckMicroseconds = 50'000;
// A client that sends nothing is answered after this long.
constexpr DWORD RequestWaitMs = 500;

std::string responseTo(const PageAnswer& answer)
{
    const bool found = answer.status == 200;
    const std::string body = found ? answer.body : std::string("No device at this address.\n");
    return std::string(found ? "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                             : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n")
           + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Reads until the request's head has ended, the client stops or the limit.
void readRequestHead(SOCKET client)
{
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&RequestWaitMs), sizeof RequestWaitMs);
    std::string head;
    char chunk[1024];
    while (head.size() < MostRequestBytes && head.find("\r\n\r\n") == std::string::npos) {
        const int size = recv(client, chunk, sizeof chunk, 0);
        if (size <= 0)
            return;
        head.append(chunk, static_cast<std::size_t>(size));
    }
}

} // namespace

// The Debian package of the HTTP library the Linux build serves pages with
// holds a compiled library only, so Windows gets this small listener: one
// connection at a time, each answered with the page of the address it came in on.
struct WebServer::Impl {
    Lookup lookup;
    SOCKET listener = INVALID_SOCKET;
    std::thread thread;
    std::atomic<bool> stopping{false};

    void serve()
    {
        while (!stopping) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(listener, &ready);
            timeval wait{0, StopCheckMicroseconds};
            if (select(0, &ready, nullptr, nullptr, &wait) <= 0)
                continue;
            const SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            readRequestHead(client);
            sockaddr_in local{};
            int length = sizeof local;
            PageAnswer answer;
            if (getsockname(client, reinterpret_cast<sockaddr*>(&local), &length) == 0)
                answer = lookup(local.sin_addr.s_addr);
            const std::string response = responseTo(answer);
            send(client, response.data(), static_cast<int>(response.size()), 0);
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }
};

WebServer::WebServer(Lookup lookup) : impl_(std::make_unique<Impl>())
{
    impl_->lookup = std::move(lookup);
}

WebServer::~WebServer()
{
    stop();
}

bool WebServer::start(std::uint16_t port, std::string& error)
{
    impl_->listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (impl_->listener == INVALID_SOCKET) {
        error = "cannot make a TCP socket: error " + std::to_string(WSAGetLastError());
        return false;
    }
    // Exclusive, so that a second simulator is told the port is taken.
    const BOOL on = TRUE;
    setsockopt(impl_->listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(impl_->listener, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0
        || listen(impl_->listener, SOMAXCONN) != 0) {
        error = "cannot listen on TCP port " + std::to_string(port) + ": error " + std::to_string(WSAGetLastError());
        closesocket(impl_->listener);
        impl_->listener = INVALID_SOCKET;
        return false;
    }
    impl_->stopping = false;
    impl_->thread = std::thread([this] { impl_->serve(); });
    return true;
}

void WebServer::stop()
{
    if (!impl_->thread.joinable())
        return;
    impl_->stopping = true;
    impl_->thread.join();
    closesocket(impl_->listener);
    impl_->listener = INVALID_SOCKET;
}

} // namespace quillmere::devsim
