#include "tests/support/isolation.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillmere::test {

namespace {

#ifndef _WIN32
std::string namespaceOf(const char* link)
{
    char target[128];
    const ssize_t size = ::readlink(link, target, sizeof target - 1);
    if (size <= 0)
        return {};
    return std::string(target, static_cast<std::size_t>(size));
}
#endif

[[noreturn]] void refuse(const std::string& why)
{
    std::fprintf(stderr,
                 "refusing to run: %s.\n"
                 "This test sends on the network; run it through tests/netns/run-isolated "
                 "(ctest does), never on the host's network.\n",
                 why.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

#ifdef _WIN32
// Under Wine the sockets are the wineserver's: tests/wine/run-wine names the
// namespace it found its own server in, and that must be the one made.
void requireIsolatedNetwork()
{
    const char* made = std::getenv("QUILLMERE_NETNS_ID");
    const char* server = std::getenv("QUILLMERE_WINE_NETNS");
    if (!made || !server || std::string(made) != server)
        refuse("the wineserver that holds this program's sockets is not in the namespace run-isolated made");
}
#else
void requireIsolatedNetwork()
{
    const std::string here = namespaceOf("/proc/self/ns/net");
    if (here.empty())
        refuse("cannot read this process's network namespace");

    // PID 1's namespace cannot always be read (a sandbox may hide it); the
    // namespace the wrapper made and checked is then the proof.
    const std::string host = namespaceOf("/proc/1/ns/net");
    if (!host.empty() && host == here)
        refuse("this process shares PID 1's network namespace " + here);

    const char* made = std::getenv("QUILLMERE_NETNS_ID");
    if (!made || here != made)
        refuse("this process is not in the namespace run-isolated made (" + here + ")");
}
#endif

} // namespace quillmere::test
