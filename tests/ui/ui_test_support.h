#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QMessageBox;

namespace quillmere {
class Profile;
class QtWorkerHost;
} // namespace quillmere

namespace quillmere::test {

// The one QApplication of a test binary, made on first use, with settings
// kept in a temporary directory instead of the user's profile.
void ensureApplication();

// Answers modal windows from the event loop, one step per modal window that
// opens, in order. A step acts through queued calls (see click()), so the
// window's own modal loop keeps running while it works.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript();
    ModalScript& then(Step step);
    bool done() const { return steps_.empty(); }
    // The captions and (for message boxes) texts of the windows it answered.
    const std::vector<QString>& titles() const { return titles_; }
    const std::vector<QString>& texts() const { return texts_; }

private:
    void poll();

    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<QPointer<QWidget>> seen_;
    std::vector<QString> titles_;
    std::vector<QString> texts_;
};

// Clicks the child button named `name` (or, for a message box, its OK) once
// control is back in an event loop.
void click(QWidget* window, const char* name);
void clickMessageBoxOk(QWidget* box);
// A message box shown without an owner (as the worker's are), or null.
QMessageBox* visibleMessageBox();
void clickMessageBoxButton(QWidget* box, int standardButton);

// The discovery worker with its host, as the program runs them. The host is
// never destroyed, since the worker is not waited for: a cycle still running
// after the stop posts to it. Going out of scope stops the worker and has the
// host forget the window, as closing the program does.
class DetachedWorker {
public:
    DetachedWorker(QWidget* window, Profile& profile);
    ~DetachedWorker();
    DetachedWorker(const DetachedWorker&) = delete;
    DetachedWorker& operator=(const DetachedWorker&) = delete;

    void start();

private:
    QtWorkerHost& host_;
    bool started_ = false;
};

} // namespace quillmere::test
