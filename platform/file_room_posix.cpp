#include "platform/file_room.h"

#include <fcntl.h>
#include <sys/resource.h>

namespace quillmere::platform {

namespace {

// Past this limit no program of ours is short of descriptors, and counting
// the open ones one by one would take longer than it is worth.
constexpr rlim_t CountedLimit = 4096;

} // namespace

FileRoom fileRoom()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > CountedLimit)
        return {NoFileLimit, 0};
    FileRoom room{static_cast<long>(limit.rlim_cur), 0};
    for (int fd = 0; fd < room.limit; ++fd)
        room.open += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return room;
}

} // namespace quillmere::platform
