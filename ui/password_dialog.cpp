#include "ui/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "protocol/message.h"
#include "ui/app_texts.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"

namespace quillmere {

namespace {

// The request carries the password's length in one byte and we send at most
// MaxPasswordLength bytes, so the limit is on the encoded bytes.
class PasswordLengthValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return input.toUtf8().size() <= static_cast<qsizetype>(MaxPasswordLength) ? Acceptable : Invalid;
    }
};

} // namespace

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowModality(Qt::WindowModal);  // blocks its owners only
    setWindowTitle(QString::fromLatin1(texts::PasswordCaption));
    const DialogUnits units(*this);

    units.place(*staticText(this, QString::fromLatin1(texts::PasswordPrompt), {}, Wrap::Yes), 7, 17, 114, 16);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("password"));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMaxLength(static_cast<int>(MaxPasswordLength));
    edit_->setValidator(new PasswordLengthValidator(edit_));
    units.place(*edit_, 15, 32, 93, 14);

    QPushButton* ok = pushButton(this, texts::Ok, "ok");
    ok->setDefault(true);
    units.place(*ok, 128, 7, 50, 14);
    QPushButton* cancel = pushButton(this, texts::Cancel, "cancel");
    units.place(*cancel, 128, 24, 50, 14);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(units.size(185, 62));
    edit_->setFocus();
}

std::string PasswordDialog::password() const
{
    return edit_->text().toUtf8().toStdString();
}

} // namespace quillmere
