#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace quillmere {

// A static text: shown as plain text, never as markup, since some of them
// carry what a device sent; aligned to its top left corner.
enum class Wrap { No, Yes };
QLabel* staticText(QWidget* parent, const QString& text, const QString& name = {}, Wrap wrap = Wrap::No);

// A push button; the name lets tests and the keyboard code find it.
QPushButton* pushButton(QWidget* parent, const char* text, const char* name);

} // namespace quillmere
