/*
 * Pushes and pops Qt's override cursor stack in matching pairs, tied to object lifetimes.
 */
#include "ui/platform_qt/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace quillmere {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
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
    // Pushes as many as were lifted, so that each outer WaitCursor still has an entry to pop when
    // it ends.
    for (int i = 0; i < lifted_; ++i)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

} // namespace quillmere
