#pragma once

#include <functional>

#include <QUrl>

namespace quillmere {

// Has the desktop open a URL (the user's browser for http); false when it
// could not.
using UrlOpener = std::function<bool(const QUrl&)>;

bool openInBrowser(const QUrl& url);

} // namespace quillmere
