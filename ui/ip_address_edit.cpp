#include "ui/ip_address_edit.h"

#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

namespace quillmere {

namespace {

// Up to three digits with a value of at most 255.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        if (input.size() > 3)
            return Invalid;
        for (QChar c : input)
            if (!c.isDigit() || c.unicode() > '9')
                return Invalid;
        return input.toUInt() <= 255 ? Acceptable : Invalid;
    }
};

} // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    auto* validator = new OctetValidator(this);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        edit->setValidator(validator);
        edit->installEventFilter(this);
        fields_[i] = edit;
        layout->addWidget(edit, 1);
        if (i + 1 < fields_.size()) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setTextFormat(Qt::PlainText);
            layout->addWidget(dot);
        }
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.size() == 3 && fields_[i]->cursorPosition() == 3 && i + 1 < fields_.size())
                moveTo(static_cast<int>(i) + 1, true);
        });
    }
    // One tab stop for the whole control, entered at its first field; the
    // other fields are reached by typing, the arrow keys or the mouse.
    setFocusProxy(fields_[0]);
    for (std::size_t i = 1; i < fields_.size(); ++i)
        fields_[i]->setFocusPolicy(Qt::ClickFocus);
}

void IpAddressEdit::setAddress(std::uint32_t address)
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFFu));
}

std::array<unsigned int, 4> IpAddressEdit::fields() const
{
    std::array<unsigned int, 4> values{};
    for (std::size_t i = 0; i < fields_.size(); ++i)
        values[i] = fields_[i]->text().toUInt();  // empty reads as 0
    return values;
}

std::uint32_t IpAddressEdit::address() const
{
    const auto values = fields();
    return (values[0] << 24) | (values[1] << 16) | (values[2] << 8) | values[3];
}

int IpAddressEdit::indexOf(QObject* watched) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == watched)
            return static_cast<int>(i);
    return -1;
}

void IpAddressEdit::moveTo(int index, bool selectAll)
{
    QLineEdit* target = fields_[static_cast<std::size_t>(index)];
    target->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        target->selectAll();
    else
        target->end(false);
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = indexOf(watched);
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    QLineEdit* edit = fields_[static_cast<std::size_t>(index)];

    if (event->type() == QEvent::FocusIn) {
        // Moves inside the control place the cursor themselves.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason)
            return false;
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, edit, [edit] {
            if (edit->hasFocus())
                edit->selectAll();
        });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    const bool last = index == 3;
    switch (key->key()) {
    case Qt::Key_Period:
        // Not in a field that was just entered with all its text selected:
        // so typing "127.0.5.31" works after a third digit moved on.
        if (!edit->text().isEmpty() && edit->selectedText() != edit->text() && !last)
            moveTo(index + 1, true);
        return true;  // a dot never goes into a field
    case Qt::Key_Backspace:
        if (edit->text().isEmpty() && index > 0) {
            moveTo(index - 1, false);
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (edit->cursorPosition() == 0 && !edit->hasSelectedText() && index > 0) {
            moveTo(index - 1, false);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText() && !last) {
            moveTo(index + 1, false);
            edit = fields_[static_cast<std::size_t>(index + 1)];
            edit->home(false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace quillmere
