#pragma once

#include <string>

#include <QDialog>

class QLineEdit;

namespace quillmere {

// "Enter Password": asks for the device's password after it refused the
// default one, showing which device asks (a text left empty is not shown).
// What is typed stays hidden.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent, const QString& deviceName = {}, const QString& deviceMac = {});

    // The entered password as the bytes the device receives (UTF-8); an
    // empty entry is an empty password.
    std::string password() const;

private:
    QLineEdit* edit_;
};

} // namespace quillmere
