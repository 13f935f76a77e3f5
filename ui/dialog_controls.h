#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QWidget;

namespace quillmere {

enum class Wrap { No, Yes };

// A static text: shown as plain text, never as markup, since some of them
// carry what a device sent; aligned to its top left corner.
QLabel* staticText(QWidget* parent, const QString& text, const QString& name = {}, Wrap wrap = Wrap::No);

// A push button, named so that tests can find it.
QPushButton* pushButton(QWidget* parent, const char* text, const char* name);

// OK, the default button, and Cancel (named "ok" and "cancel"), which accept
// and reject `dialog`; for its layout to place.
QDialogButtonBox* okCancelButtons(QDialog& dialog);

} // namespace quillmere
