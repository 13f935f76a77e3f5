#include "ui/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library need registering by hand, and from outside
// any namespace.
static void registerResources()
{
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
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

namespace quillmere {

QIcon picture(Picture which)
{
    QString path;
    switch (which) {
    case Picture::Program:
        path = QStringLiteral(":/icons/quillmere.svg");
        break;
    case Picture::Device:
        path = QStringLiteral(":/icons/device.svg");
        break;
    case Picture::Exclamation:
        path = QStringLiteral(":/icons/exclamation.svg");
        break;
    case Picture::Binoculars:
        path = QStringLiteral(":/icons/binoculars.svg");
        break;
    }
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
