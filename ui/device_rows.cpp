/*
 * Turns device table records into the rows of the list, with their texts, picture numbers and
 * order, without any widget. devicesFromTable() copies the records, rowsFor() makes rows that
 * point at those copies, and sortRows() orders the rows by one column. The rows own no device, so
 * the vector given to rowsFor() has to outlive them and must not reallocate.
 */
#include "ui/device_rows.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>

#include "discovery/device_table.h"
#include "discovery/device_text.h"
#include "platform/socket.h"
#include "ui/app_texts.h"

namespace quillmere {

namespace {

// compare() and memcmp() promise only the sign of their result; this reduces it to -1, 0 or 1, so
// 7 gives 1 - 0 = 1 and -3 gives 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// std::string compares its chars as unsigned bytes, and a text that begins
// the other sorts first: the order the list keeps.
int compareTexts(const std::string& first, const std::string& second)
{
    return sign(first.compare(second));
}

// Record texts are fixed arrays; never read past one that lacks its NUL.
std::string boundedText(const char (&field)[TextFieldSize])
{
    return std::string(field, strnlen(field, TextFieldSize));
}

} // namespace

ListedDevice ListedDevice::fromRecord(const DeviceRecord& record)
{
    const char* product = productName(record);
    // A null product name becomes an empty text, since a std::string cannot be built from a null
    // pointer.
    return ListedDevice{record.mac, record.ipAddress, boundedText(record.name), product != nullptr ? product : ""};
}

std::string DeviceRow::text(int column) const
{
    if (device == nullptr) {
        // A status text stands in the first column only; the other cells of its row are empty.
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
        return platform::formatDottedQuad(device->ipAddress, buffer);
    }
    case ColumnMac: {
        char buffer[MacTextSize];
        return macText(device->mac, buffer);
    }
    case ColumnName:
        return device->name;
    case ColumnProduct:
        return device->product;
    default:
        return {};
    }
}

int DeviceRow::image() const
{
    // Any status other than Searching gives 3, StatusRow::None included.
    if (device == nullptr)
        return status == StatusRow::Searching ? 2 : 3;
    return device->ipAddress == 0 ? 1 : 0;
}

int compareByMac(const ListedDevice& first, const ListedDevice& second)
{
    return sign(std::memcmp(first.mac.data(), second.mac.data(), first.mac.size()));
}

int compareByAddress(const ListedDevice& first, const ListedDevice& second)
{
    const std::uint32_t a = ntohl(first.ipAddress);
    const std::uint32_t b = ntohl(second.ipAddress);
    if (a != b)
        return a < b ? -1 : 1;
    // Devices that share an address, such as several without one, still get a fixed order by MAC
    // address.
    return compareByMac(first, second);
}

int compareByName(const ListedDevice& first, const ListedDevice& second)
{
    const int byName = compareTexts(first.name, second.name);
    // Equal names fall back to the address and through it to the MAC address.
    return byName != 0 ? byName : compareByAddress(first, second);
}

int compareByProduct(const ListedDevice& first, const ListedDevice& second)
{
    const int byProduct = compareTexts(first.product, second.product);
    return byProduct != 0 ? byProduct : compareByAddress(first, second);
}

int compareRows(const DeviceRow& first, const DeviceRow& second, int column)
{
    // The comparisons below dereference both devices. A status row ties with everything, which is
    // no consistent order for a sort, so it must not be mixed with device rows.
    if (first.device == nullptr || second.device == nullptr)
        return 0;
    switch (column) {
    case ColumnAddress:
        return compareByAddress(*first.device, *second.device);
    case ColumnMac:
        return compareByMac(*first.device, *second.device);
    case ColumnName:
        return compareByName(*first.device, *second.device);
    case ColumnProduct:
        return compareByProduct(*first.device, *second.device);
    default:
        return 0;
    }
}

std::vector<ListedDevice> devicesFromTable()
{
    std::vector<ListedDevice> devices;
    devices.reserve(deviceTable().count());
    deviceTable().forEachRecord([&](const DeviceRecord& record) { devices.push_back(ListedDevice::fromRecord(record)); });
    return devices;
}

std::vector<DeviceRow> rowsFor(const std::vector<ListedDevice>& devices)
{
    std::vector<DeviceRow> rows;
    rows.reserve(devices.size());
    // Has to be a reference: the row stores the element's address, and a loop copy would be gone
    // after each pass.
    for (const ListedDevice& device : devices)
        rows.push_back(DeviceRow{&device, StatusRow::None});
    return rows;
}

void sortRows(std::vector<DeviceRow>& rows, int column)
{
    // Being stable, the sort leaves ties in their previous order, and an unknown column, where all
    // rows tie, changes nothing.
    std::stable_sort(rows.begin(), rows.end(),
                     [column](const DeviceRow& a, const DeviceRow& b) { return compareRows(a, b, column) < 0; });
}

DeviceRow statusRow(StatusRow status)
{
    return DeviceRow{nullptr, status};
}

} // namespace quillmere
