#include "ui/device_list_export.h"

#include <QStringList>

#include "ui/app_texts.h"
#include "ui/device_list_model.h"

namespace quillmere {

namespace {

QString csvField(QString text, bool deviceText)
{
    // A formula a spreadsheet would run; the apostrophe makes it plain text.
    if (deviceText && !text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString rowAsTabSeparatedText(const DeviceListModel& model, int row)
{
    if (!model.isDeviceRow(row))
        return {};
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells << model.index(row, column).data().toString();
    return cells.join(QLatin1Char('\t'));
}

QByteArray deviceListCsv(const DeviceListModel& model)
{
    QStringList lines;
    QStringList headings;
    for (const ColumnEntry& column : columnEntries())
        headings << QString::fromLatin1(column.heading);
    lines << headings.join(QLatin1Char(','));
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!model.isDeviceRow(row))
            continue;
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells << csvField(model.index(row, column).data().toString(), column >= ColumnName);
        lines << cells.join(QLatin1Char(','));
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace quillmere
