#include "tools/devsim/web_page.h"

namespace quillmere::devsim {

// The Debian package of the HTTP library that serves the pages on Linux holds
// a compiled library, not its whole source: nothing to build for Windows.
struct WebServer::Impl {};

WebServer::WebServer(Lookup)
{
}

WebServer::~WebServer() = default;

bool WebServer::start(std::uint16_t, std::string& error)
{
    error = "this build serves no web pages; start it with --no-http";
    return false;
}

void WebServer::stop()
{
}

} // namespace quillmere::devsim
