// Preloaded into a command line that cli_bench.sh measures with --rmem-max:
// its receive buffers are granted as a host whose net.core.rmem_max is
// QUILLMERE_RMEM_MAX bytes grants them to a process without privilege. The
// sysctl itself is the host's, shared by every namespace, and is left alone.
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/socket.h>

extern "C" int setsockopt(int socket, int level, int name, const void* value, socklen_t length)
{
    using Setsockopt = int (*)(int, int, int, const void*, socklen_t);
    static const auto next = reinterpret_cast<Setsockopt>(dlsym(RTLD_NEXT, "setsockopt"));
    const char* cap = std::getenv("QUILLMERE_RMEM_MAX");
    if (cap != nullptr && level == SOL_SOCKET && length == sizeof(int)) {
        if (name == SO_RCVBUFFORCE) {
            errno = EPERM;
            return -1;
        }
        const int limit = std::atoi(cap);
        if (name == SO_RCVBUF && *static_cast<const int*>(value) > limit)
            return next(socket, level, name, &limit, length);
    }
    return next(socket, level, name, value, length);
}
