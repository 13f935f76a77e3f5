/*
 * Edits an IPv4 address in four number fields that behave as one control. Keys reach the control's
 * event filter first, which handles moves between fields and refuses digits that would make a
 * value too big; the rest goes on to the field and its validator. Pasted or dropped text goes from
 * the field through a callback to insertInto(), which fills either that field or all four and may
 * pass on a mask by signal. No address is stored apart from the field texts: address() puts it
 * together from them, the first field in the highest byte.
 */
#include "ui/ip_address_edit.h"

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include "platform/ipv4.h"
#include "presentation/address_paste.h"
#include "presentation/window_texts.h"

namespace quillmere {

namespace {

// A field whose every way of pasting (the keys, its context menu, the middle
// button, a drop) goes through `paste`, so that a whole address can fill the
// control and a refused value can say why.
class OctetField : public QLineEdit {
public:
    OctetField(QWidget* parent, std::function<void(const QString&)> paste) : QLineEdit(parent), paste_(std::move(paste))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Caught before the base class, whose own paste would put the clipboard into this field
        // alone.
        if (event->matches(QKeySequence::Paste)) {
            paste_(QGuiApplication::clipboard()->text());
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        // The standard menu's Paste, known by its text in the user's language.
        const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* action : menu->actions()) {
            // The menu text may carry its shortcut after a tab, which is cut off for the
            // comparison.
            if (action->text().section(QLatin1Char('\t'), 0, 0) != pasteText)
                continue;
            // Drops the built-in paste first; otherwise one click would run both.
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] { paste_(QGuiApplication::clipboard()->text()); });
        }
        menu->exec(event->globalPos());
        delete menu;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            // A selection left standing would be replaced by the paste instead of keeping its
            // text.
            deselect();
            paste_(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!event->mimeData()->hasText()) {
            QLineEdit::dropEvent(event);
            return;
        }
        // insertInto() works at the cursor, so the cursor has to be at the drop point before the
        // callback runs.
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        paste_(event->mimeData()->text());
        event->acceptProposedAction();
    }

private:
    std::function<void(const QString&)> paste_;
};

// Up to three digits with a value of at most 255.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Never answers Intermediate, so an edit is either taken or turned down at once. "255" and
    // "007" pass, "256" does not; empty passes so that a field can be cleared. The test against
    // '9' shuts out digits of other scripts, which isDigit() accepts.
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

void IpAddressEdit::setControlName(const QString& name)
{
    setAccessibleName(name);
    for (int i = 0; i < 4; ++i)
        field(i)->setAccessibleName(QString::fromLatin1(texts::AddressFieldName)
                                        .arg(name, QString::fromLatin1(texts::AddressFieldOrdinals[i])));
}

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    validator_ = new OctetValidator(this);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* edit = new OctetField(this, [this, i](const QString& text) { insertInto(static_cast<int>(i), text); });
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        edit->setValidator(validator_);
        // The filter lets the control see a field's keys and focus changes before the field does.
        edit->installEventFilter(this);
        fields_[i] = edit;
        layout->addWidget(edit, 1);
        if (i + 1 < fields_.size()) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setTextFormat(Qt::PlainText);
            layout->addWidget(dot);
        }
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // Moves on only when the third digit was typed at the end: "12" plus "7" does, but a 1
            // put before "92" leaves the cursor at 1 and the user in the field.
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
    // Takes the address in host order: 0x7F00051F gives shifts of 24, 16, 8 and 0, and so 127, 0,
    // 5 and 31. setText() does not emit textEdited, so filling the fields does not move the focus.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFFu));
}

std::array<unsigned int, 4> IpAddressEdit::fields() const
{
    std::array<unsigned int, 4> values{};
    for (std::size_t i = 0; i < fields_.size(); ++i)
        values[i] = fields_[i]->text().toUInt(); // empty reads as 0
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

// The focus reason is a signal to eventFilter(), which then leaves the cursor or selection set
// here alone. The index must be from 0 to 3.
void IpAddressEdit::moveTo(int index, bool selectAll)
{
    QLineEdit* target = fields_[static_cast<std::size_t>(index)];
    target->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        target->selectAll();
    else
        target->end(false);
}

// Tries the edit on a copy of the text, replacing the selection or inserting at the cursor. With
// "25" and the cursor at its end, "6" makes "256" and is refused; with "25" selected, the result
// is "6" and is accepted.
bool IpAddressEdit::accepts(int index, const QString& inserted) const
{
    const QLineEdit* edit = field(index);
    QString result = edit->text();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    result.replace(start, edit->selectedText().size(), inserted);
    int position = 0;
    return validator_->validate(result, position) == QValidator::Acceptable;
}

void IpAddressEdit::refuse(int index, const QString& why)
{
    QLineEdit* edit = field(index);
    QApplication::beep();
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), why, edit);
}

void IpAddressEdit::insertInto(int index, const QString& text)
{
    const AddressPaste paste = addressPaste(text.toStdString());
    if (!paste.refusal.empty()) {
        refuse(index, QString::fromStdString(paste.refusal));
        return;
    }
    if (!paste.address) {
        const QString trimmed = text.trimmed();
        // Checked beforehand so that a refusal is explained and the field keeps its text and
        // selection.
        if (!accepts(index, trimmed)) {
            refuse(index, QString::fromLatin1(texts::FieldRange));
            return;
        }
        field(index)->insert(trimmed);
        return;
    }
    setAddress(platform::toHostOrder(paste.address->address));
    moveTo(static_cast<int>(fields_.size()) - 1, false);
    // Comes after setAddress(), so that a directly connected slot calling address() already gets
    // the pasted one.
    if (paste.address->mask)
        emit maskPasted(platform::toHostOrder(*paste.address->mask));
}

// Returning true keeps the event from the field; false lets the field handle it as usual.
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
            // The focus may have moved on before the timer fires. With the field as its context,
            // the call is dropped if the field is destroyed first.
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
        return true; // a dot never goes into a field
    case Qt::Key_Backspace:
        // Only steps back, to the end of the previous field; its last digit goes with the next
        // Backspace.
        if (edit->text().isEmpty() && index > 0) {
            moveTo(index - 1, false);
            return true;
        }
        return false;
    case Qt::Key_Left:
        // With a selection, the key is left to the field, which clears the selection first.
        if (edit->cursorPosition() == 0 && !edit->hasSelectedText() && index > 0) {
            moveTo(index - 1, false);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText() && !last) {
            moveTo(index + 1, false);
            edit = fields_[static_cast<std::size_t>(index + 1)];
            // moveTo() leaves the cursor at the end, but coming from the left it belongs before
            // the first digit.
            edit->home(false);
            return true;
        }
        return false;
    default:
        // A digit that would make the field's value too big is refused
        // where the user can see it, rather than dropped without a word.
        if (key->text().size() == 1 && key->text()[0] >= QLatin1Char('0') && key->text()[0] <= QLatin1Char('9')
            && !accepts(index, key->text())) {
            // Covers a fourth digit too: "192" plus "5" is too long for the validator, unless a
            // selection makes room.
            refuse(index, QString::fromLatin1(texts::FieldRange));
            return true;
        }
        return false;
    }
}

} // namespace quillmere
