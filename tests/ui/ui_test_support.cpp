/*
 * Lets a test drive modal windows whose exec() would otherwise block it, and run the discovery
 * worker against a window. A timer polls for the active modal window and hands each new one to the
 * next queued step, which answers through clicks that are themselves queued. The application has
 * to exist before the rest is used, since timers, widgets and queued calls depend on it.
 */
#include "tests/ui/ui_test_support.h"

#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "discovery/worker.h"
#include "ui/platform_qt/qt_worker_host.h"

namespace quillmere::test {

void ensureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    // QApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "quillmere_ui_test";
    static char* argv[] = {name, nullptr};
    // Settings of this run only, never the user's, wherever Qt looks for them.
    static QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    new QApplication(argc, argv); // lives as long as the test binary
}

ModalScript::ModalScript()
{
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
    timer_.start();
}

ModalScript& ModalScript::then(Step step)
{
    steps_.push_back(std::move(step));
    return *this;
}

void ModalScript::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A window found while no step is queued is not marked as seen, so a step added later can
    // still answer it.
    if (modal == nullptr || steps_.empty() || !modal->isVisible())
        return;
    for (const auto& seen : seen_)
        if (seen == modal)
            return;
    // The QPointer turns null when the window is destroyed, so a later window at the same address
    // still counts as new.
    seen_.emplace_back(modal);
    titles_.push_back(modal->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        texts_.push_back(box->text());
    // Taken off the queue before it runs, so done() is already true while the last step is at
    // work.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
}

void click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
    if (button == nullptr) {
        ADD_FAILURE_AT(__FILE__, __LINE__);
        return;
    }
    QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
}

void clickMessageBoxOk(QWidget* box)
{
    clickMessageBoxButton(box, QMessageBox::Ok);
}

void clickMessageBoxButton(QWidget* box, int standardButton)
{
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    QAbstractButton* button =
        messageBox ? messageBox->button(static_cast<QMessageBox::StandardButton>(standardButton)) : nullptr;
    // Reached both when the window is no message box and when the box lacks that button.
    if (button == nullptr) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << "no such button";
        return;
    }
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

QMessageBox* visibleMessageBox()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(top); found && found->isVisible())
            return found;
    return nullptr;
}

DetachedWorker::DetachedWorker(QWidget* window, Profile& profile) : host_(*new QtWorkerHost(window, profile))
{
    // Held where the leak checker sees them: left behind on purpose.
    static auto* hosts = new std::vector<QtWorkerHost*>;
    hosts->push_back(&host_);
}

DetachedWorker::~DetachedWorker()
{
    // Stopped only if start() succeeded. The host outlives this object, so it must let go of the
    // window, which the test may destroy next.
    if (started_)
        stopDiscoveryWorker();
    host_.forgetMainWindow();
}

void DetachedWorker::start()
{
    started_ = startDiscoveryWorker(host_);
}

} // namespace quillmere::test
