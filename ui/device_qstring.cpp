#include "ui/device_qstring.h"

#include <cstring>

#include <QByteArrayView>
#include <QStringDecoder>

namespace quillmere {

QString deviceText(const char* text)
{
    if (text == nullptr)
        return {};
    const QByteArrayView bytes(text, static_cast<qsizetype>(std::strlen(text)));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(bytes);
}

} // namespace quillmere
