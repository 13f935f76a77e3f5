#pragma once

#include <QString>

class QDialog;

namespace quillmere {

// The width a window needs for its title bar to show its title whole: the
// title at the title bar's font, centred, clear of the bar's icon on the left
// and its three buttons on the right. These are the measures of the title bar
// Qt draws itself on Wayland; the title bars of X11 window managers keep a
// room of the same kind.
int titleBarWidth(const QString& title);

// Makes a dialog at least titleBarWidth() of its title wide, within its
// screen. A dialog with a layout gets a row of that width; one placed in
// dialog units grows its fixed width, its controls centred in the new room;
// one that sizes itself gets that minimum width. Call it once the dialog's
// title, size and layout are set (a message box makes its layout anew when
// its texts or buttons change: just before it is shown).
void keepTitleWhole(QDialog& dialog);

} // namespace quillmere
