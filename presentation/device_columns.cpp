#include "presentation/device_columns.h"

#include <iterator>

#include "platform/ipv4.h"
#include "presentation/device_rows.h"
#include "protocol/mac_address.h"

namespace quillmere {

namespace {

std::string addressText(const ListedDevice& device)
{
    return platform::dottedQuadFromNetworkOrder(device.ipAddress);
}

std::string macColumnText(const ListedDevice& device)
{
    return macText(device.mac);
}

std::string nameText(const ListedDevice& device)
{
    return std::string(device.name);
}

std::string productText(const ListedDevice& device)
{
    return std::string(device.product);
}

constexpr ColumnEntry Columns[] = {
    {ColumnAddress, "IP Address", 150, "ip", addressText, compareByAddress},
    {ColumnMac, "MAC Address", 130, "mac", macColumnText, compareByMac},
    {ColumnName, "Name", 150, "name", nameText, compareByName},
    {ColumnProduct, "Product", 201, "product", productText, compareByProduct},
};

// A column added to the enumeration without its entry, an entry out of
// place or one left without its texts stops the build. (Whether its
// functions are set the tests check: GCC cannot compare function pointers in
// a constant expression when UBSan instruments them.)
constexpr bool complete()
{
    for (int i = 0; i < ColumnCount; ++i) {
        const ColumnEntry& entry = Columns[i];
        if (entry.column != i || entry.heading == nullptr || entry.heading[0] == '\0' || entry.width <= 0
            || entry.jsonName == nullptr || entry.jsonName[0] == '\0')
            return false;
    }
    return true;
}
static_assert(std::size(Columns) == ColumnCount, "one entry per column");
static_assert(complete(), "every entry in its column's place, with every field");

} // namespace

std::span<const ColumnEntry, ColumnCount> columnEntries()
{
    return std::span<const ColumnEntry, ColumnCount>(Columns);
}

const ColumnEntry* columnEntry(int column)
{
    return column >= 0 && column < ColumnCount ? &Columns[column] : nullptr;
}

} // namespace quillmere
