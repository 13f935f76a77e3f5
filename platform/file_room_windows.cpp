#include "platform/file_room.h"

namespace quillmere::platform {

// Handles are limited only by memory on Windows.
FileRoom fileRoom()
{
    return {NoFileLimit, 0};
}

} // namespace quillmere::platform
