#pragma once

#include <chrono>

#include <QDialog>

class QSpinBox;

namespace quillmere {

// "Wait for Replies": how long a search waits for a new device before it
// ends. A link slower than that (a tunnel, a far site) answers only after
// the search has ended, so nothing would be found.
class QuietWaitDialog : public QDialog {
    Q_OBJECT
public:
    QuietWaitDialog(QWidget* parent, std::chrono::milliseconds current);

    std::chrono::milliseconds quietWait() const;

private:
    QSpinBox* wait_;
};

} // namespace quillmere
