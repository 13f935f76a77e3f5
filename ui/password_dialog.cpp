#include "ui/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

#include "protocol/message.h"
#include "presentation/window_texts.h"
#include "ui/dialog_controls.h"
#include "ui/elided_label.h"
#include "ui/title_bar.h"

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

// Wide enough for the prompt on one line and a long password, at any font.
constexpr int FieldCharacters = 32;

} // namespace

PasswordDialog::PasswordDialog(QWidget* parent, const QString& deviceName, const QString& deviceMac) : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowModality(Qt::WindowModal); // blocks its owners only
    setWindowTitle(QString::fromLatin1(texts::PasswordCaption));

    // Laid out by Qt, so that the prompt keeps its room at every font and scale.
    auto* layout = new QVBoxLayout(this);
    QLabel* prompt = staticText(this, QString::fromLatin1(texts::PasswordPrompt), QStringLiteral("prompt"));
    layout->addWidget(prompt);

    // Which device asks: the same dialog may come up for several in a row.
    auto* device = new QFormLayout;
    const auto deviceLine = [&](const char* label, const QString& text, const char* name) {
        auto* shown = new ElidedLabel(text, this);
        shown->setObjectName(QString::fromLatin1(name));
        shown->setAccessibleName(QString::fromLatin1(label).remove(QLatin1Char(':')));
        QLabel* caption = staticText(this, QString::fromLatin1(label));
        caption->setBuddy(shown);
        device->addRow(caption, shown);
    };
    if (!deviceName.isEmpty())
        deviceLine(texts::NameLabel, deviceName, "deviceName");
    if (!deviceMac.isEmpty())
        deviceLine(texts::MacLabel, deviceMac, "deviceMac");
    layout->addLayout(device);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("password"));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMaxLength(static_cast<int>(MaxPasswordLength));
    edit_->setValidator(new PasswordLengthValidator(edit_));
    edit_->setAccessibleName(QString::fromLatin1(texts::PasswordFieldName));
    edit_->setMinimumWidth(fontMetrics().averageCharWidth() * FieldCharacters);
    prompt->setBuddy(edit_);
    layout->addWidget(edit_);

    layout->addWidget(okCancelButtons(*this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    keepTitleWhole(*this);
    edit_->setFocus();
}

std::string PasswordDialog::password() const
{
    return edit_->text().toUtf8().toStdString();
}

} // namespace quillmere
