#include "ui/device_rows.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>

#include "discovery/device_table.h"
#include "discovery/device_text.h"
#include "platform/socket.h"
#include "protocol/channel.h"
#include "ui/app_texts.h"

namespace quillmere {

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int compareTexts(const char* first, const char* second)
{
    // strcmp compares as unsigned char, which is the byte order we want.
    return sign(std::strcmp(first != nullptr ? first : "", second != nullptr ? second : ""));
}

// Record texts are fixed arrays; never read past one that lacks its NUL.
std::string boundedText(const char (&field)[TextFieldSize])
{
    return std::string(field, strnlen(field, TextFieldSize));
}

} // namespace

std::string DeviceRow::text(int column) const
{
    if (!record) {
        if (column != 0)
            return {};
        if (status == StatusRow::Searching)
            return texts::Searching;
        if (status == StatusRow::NothingFound)
            return texts::NothingFound;
        return {};
    }
    switch (column) {
    case ColumnAddress: {
        char buffer[16];
        return platform::formatDottedQuad(record->ipAddress, buffer);
    }
    case ColumnMac: {
        char buffer[MacTextSize];
        return macText(record->mac, buffer);
    }
    case ColumnName:
        return boundedText(record->name);
    case ColumnProduct: {
        const char* product = productName(*record);
        return product != nullptr ? product : "";
    }
    default:
        return {};
    }
}

int DeviceRow::image() const
{
    if (!record)
        return status == StatusRow::Searching ? 2 : 3;
    return record->ipAddress == 0 ? 1 : 0;
}

int compareByMac(const DeviceRecord& first, const DeviceRecord& second)
{
    char firstText[MacTextSize];
    char secondText[MacTextSize];
    return compareTexts(macText(first.mac, firstText), macText(second.mac, secondText));
}

int compareByAddress(const DeviceRecord& first, const DeviceRecord& second)
{
    const std::uint32_t a = ntohl(first.ipAddress);
    const std::uint32_t b = ntohl(second.ipAddress);
    if (a != b)
        return a < b ? -1 : 1;
    return compareByMac(first, second);
}

int compareByName(const DeviceRecord& first, const DeviceRecord& second)
{
    const int byName = compareTexts(boundedText(first.name).c_str(), boundedText(second.name).c_str());
    return byName != 0 ? byName : compareByAddress(first, second);
}

int compareByProduct(const DeviceRecord& first, const DeviceRecord& second)
{
    const int byProduct = compareTexts(productName(first), productName(second));
    return byProduct != 0 ? byProduct : compareByAddress(first, second);
}

int compareRows(const DeviceRow& first, const DeviceRow& second, int column)
{
    if (!first.record || !second.record)
        return 0;
    switch (column) {
    case ColumnAddress:
        return compareByAddress(*first.record, *second.record);
    case ColumnMac:
        return compareByMac(*first.record, *second.record);
    case ColumnName:
        return compareByName(*first.record, *second.record);
    case ColumnProduct:
        return compareByProduct(*first.record, *second.record);
    default:
        return 0;
    }
}

std::vector<DeviceRow> rowsFromTable()
{
    std::vector<DeviceRow> rows;
    rows.reserve(deviceTable().count());
    deviceTable().forEachRecord([&](const DeviceRecord& record) { rows.push_back(DeviceRow{record, {}}); });
    return rows;
}

void sortRows(std::vector<DeviceRow>& rows, int column)
{
    std::lock_guard lock(tableLock());
    std::stable_sort(rows.begin(), rows.end(),
                     [column](const DeviceRow& a, const DeviceRow& b) { return compareRows(a, b, column) < 0; });
}

DeviceRow statusRow(StatusRow status)
{
    return DeviceRow{std::nullopt, status};
}

} // namespace quillmere
