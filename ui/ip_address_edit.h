#pragma once

#include <array>
#include <cstdint>

#include <QFrame>

class QLineEdit;

namespace quillmere {

// Four fields of 0 to 255 with dots between, as users know it: focus selects
// a field's text; "." in a non-empty field or a third digit moves on;
// Backspace in an empty field moves back; an empty field reads as 0.
class IpAddressEdit : public QFrame {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // Host byte order, first field in the most significant byte.
    void setAddress(std::uint32_t address);
    std::uint32_t address() const;
    std::array<unsigned int, 4> fields() const;

    QLineEdit* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(QObject* watched) const;
    void moveTo(int index, bool selectAll);

    std::array<QLineEdit*, 4> fields_{};
};

} // namespace quillmere
