#include "ui/platform_qt/url_opener.h"

#include <QDesktopServices>

namespace quillmere {

bool openInBrowser(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quillmere
