#include "ui/device_qstring.h"

#include <string>

#include <QByteArrayView>
#include <QStringDecoder>

#include "presentation/device_text.h"

namespace quillmere {

QString deviceText(const char* text)
{
    if (text == nullptr)
        return {};
    const std::string utf8 = escapeControls(deviceTextUtf8(text));
    // QString::fromStdString would drop a leading byte-order mark; every
    // character the device sent is shown.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString literalWindowTitle(QString title)
{
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace quillmere
