#pragma once

#include <QString>

namespace quillmere {

// A device's 8-bit text for display, decoded and escaped by the rules all our
// programs share (deviceTextUtf8, escapeControls). Null gives an empty text.
QString deviceText(const char* text);

// `title` as a window title that shows every character: Qt would take a
// "[*]" in it for the unsaved-changes mark and drop it.
QString literalWindowTitle(QString title);

} // namespace quillmere
