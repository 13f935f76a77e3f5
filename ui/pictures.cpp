/*
 * Draws the program's SVG resources into pixmaps of fixed pixel sizes. Both public functions go
 * through render(), which registers the resources before it opens a path. Nothing is cached, so
 * each call draws anew.
 */
#include "ui/pictures.h"

#include <iterator>

#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library need registering by hand, and from outside
// any namespace.
static void registerResources()
{
    // The initialiser of a local static runs once, on the first call, so later renders skip the
    // registration.
    static const bool registered = [] {
        Q_INIT_RESOURCE(quillmere);
        return true;
    }();
    (void)registered;
}

namespace {

QPixmap render(const QString& path, QSize size)
{
    registerResources();
    QSvgRenderer renderer(path);
    QPixmap pixmap(size);
    // A new QPixmap has undefined pixels, which would show wherever the SVG paints nothing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

namespace quillmere {

namespace {

// Indexed by Picture.
constexpr const char* PicturePaths[] = {
    ":/icons/quillmere.svg",
    ":/icons/device.svg",
    ":/icons/exclamation.svg",
    ":/icons/binoculars.svg",
};
// Binoculars is 3, so exactly four paths must be listed; a path added or dropped alone stops the
// build.
static_assert(std::size(PicturePaths) == static_cast<std::size_t>(Picture::Binoculars) + 1);

} // namespace

QIcon picture(Picture which)
{
    const QString path = QString::fromLatin1(PicturePaths[static_cast<std::size_t>(which)]);
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(render(path, QSize(size, size)));
    return icon;
}

QPixmap bannerPicture()
{
    return render(QStringLiteral(":/icons/banner.svg"), QSize(99, 95));
}

} // namespace quillmere
