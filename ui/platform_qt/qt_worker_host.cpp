#include "ui/platform_qt/qt_worker_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSemaphore>
#include <QThread>
#include <QWidget>

#include "ui/adapter_dialog.h"
#include "ui/platform_qt/process_end.h"
#include "ui/platform_qt/window_messages.h"
#include "ui/title_bar.h"

namespace quillmere {

namespace {

// Runs `task` on the user-interface thread and returns once it has run.
template <typename Task>
void runOnUiThread(Task task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        task();
    else
        QMetaObject::invokeMethod(app, task, Qt::BlockingQueuedConnection);
}

} // namespace

QtWorkerHost::QtWorkerHost(QWidget* mainWindow, Profile& profile)
    : mainWindow_(mainWindow), owner_(mainWindow), profile_(profile)
{
}

void QtWorkerHost::post(int type)
{
    // The window object is never deleted, so a post that raced with the
    // close still reaches a valid object; it is then ignored.
    if (QWidget* window = mainWindow_.load())
        QCoreApplication::postEvent(window, new QEvent(static_cast<QEvent::Type>(type)));
}

void QtWorkerHost::postUpdateDiscovery()
{
    // Merged: one waiting message rebuilds for every reply stored before it
    // runs. A post after the close is dropped and leaves the flag alone.
    if (mainWindow_.load() != nullptr && !updateDiscoveryPending().exchange(true))
        post(updateDiscoveryMessage());
}

void QtWorkerHost::postFinishedDiscovery()
{
    post(finishedDiscoveryMessage());
}

void QtWorkerHost::runAdapterChoice()
{
    runOnUiThread([this] {
        // Owned by the main window, which takes no input while it is open.
        AdapterDialog dialog(profile_, owner_);
        dialog.exec();
    });
}

void QtWorkerHost::showMessageBox(const std::string& caption, const std::string& text)
{
    // Without an owner and not modal: the main window stays usable while the
    // worker waits here for the box to be dismissed.
    QSemaphore dismissed;
    const QString title = caption.empty() ? QCoreApplication::applicationName() : QString::fromStdString(caption);
    const QString body = QString::fromStdString(text);
    // The call holds copies; of this frame it touches only the semaphore.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [title, body, semaphore = &dismissed] {
            auto* box = new QMessageBox(QMessageBox::NoIcon, title, body, QMessageBox::Ok);
            box->setTextFormat(Qt::PlainText);
            box->setWindowModality(Qt::NonModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(box, &QMessageBox::finished, [semaphore] { semaphore->release(); });
            keepTitleWhole(*box);
            box->show();
        },
        Qt::QueuedConnection);
    dismissed.acquire();
}

void QtWorkerHost::exitProcess(int code)
{
    endProcess(code);
}

void QtWorkerHost::forgetMainWindow()
{
    mainWindow_.store(nullptr);
}

} // namespace quillmere
