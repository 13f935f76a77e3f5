#pragma once

#include <array>
#include <cstdint>

#include <QFrame>

class QLineEdit;
class QValidator;

namespace quillmere {

// Four fields of 0 to 255 with dots between, as users know it: focus selects
// a field's text; "." in a non-empty field or a third digit moves on;
// Backspace in an empty field moves back; an empty field reads as 0. A whole
// address pasted into any field fills all four, read as the command line
// reads it; a value above 255 or a pasted text that breaks those rules is
// refused with a tooltip that says why, and the fields keep what they had.
class IpAddressEdit : public QFrame {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // Host byte order, first field in the most significant byte.
    void setAddress(std::uint32_t address);
    std::uint32_t address() const;
    std::array<unsigned int, 4> fields() const;

    QLineEdit* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

    // What a screen reader says for the control ("IP Address") and for each
    // of its fields ("IP Address, first number").
    void setControlName(const QString& name);

signals:
    // An address in CIDR form ("10.0.0.5/24") was pasted; the address is in
    // the fields already, this is its mask (host byte order).
    void maskPasted(std::uint32_t mask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(QObject* watched) const;
    void moveTo(int index, bool selectAll);
    // Puts `text` into field `index` as typing or pasting would: a whole
    // address fills every field.
    void insertInto(int index, const QString& text);
    // Whether field `index` stays 0 to 255 when `inserted` replaces its
    // selection or goes in at its cursor.
    bool accepts(int index, const QString& inserted) const;
    void refuse(int index, const QString& why);

    std::array<QLineEdit*, 4> fields_{};
    QValidator* validator_ = nullptr;
};

} // namespace quillmere
