#include "ui/platform_qt/wait_cursor.h"

#include <QGuiApplication>

namespace quillmere {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

WaitCursorPause::WaitCursorPause()
{
    while (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
        ++lifted_;
    }
}

WaitCursorPause::~WaitCursorPause()
{
    for (int i = 0; i < lifted_; ++i)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

} // namespace quillmere
