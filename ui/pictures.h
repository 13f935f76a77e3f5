#pragma once

#include <QIcon>
#include <QPixmap>

namespace quillmere {

enum class Picture { Program, Device, Exclamation, Binoculars };

// The program's pictures, drawn from the SVGs in the resource file at the
// sizes the windows use (16 and 32 pixels, and larger for the desktop).
QIcon picture(Picture which);

// The main window's picture, 99 x 95 pixels.
QPixmap bannerPicture();

} // namespace quillmere
