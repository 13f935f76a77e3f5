#pragma once

#include <functional>

#include <QUrl>

namespace quillmere {

// Has the desktop open a URL (the user's browser for http); false when it
// could not.
using UrlOpener = std::function<bool(const QUrl&)>;

// Through xdg-open, whose exit status tells whether a browser was found: a
// launcher that is still running after a short while has handed the URL to
// a browser. Without xdg-open, Qt's own desktop services are asked.
bool openInBrowser(const QUrl& url);

} // namespace quillmere
