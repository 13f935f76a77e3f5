#pragma once

#include <QString>

namespace quillmere {

// Device texts are 8-bit strings of unknown encoding: UTF-8 when they are
// valid UTF-8, otherwise each byte is one Latin-1 character.
QString deviceText(const char* text);

} // namespace quillmere
