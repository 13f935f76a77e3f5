#pragma once

#include <QDialog>

namespace quillmere {

// The About box: the program's icon, name, version, copyright and summary.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* owner);
};

} // namespace quillmere
