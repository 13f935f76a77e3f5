/*
 * Copies what the list needs of each device out of the table, makes rows that point at those
 * copies, and orders the rows by column. devicesFromTable() fills a DeviceListing under the table
 * lock; rowsFor() and sortRows() then work on the copies without it. The storage is sized before
 * it is filled, because the texts are views into one block that can't grow. The orders by name and
 * product fall back on address and then MAC, so devices equal in the chosen column still have a
 * fixed order.
 */
#include "presentation/device_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "discovery/device_table.h"
#include "presentation/device_text.h"
#include "presentation/program_texts.h"
#include "protocol/channel.h"
#include "protocol/message.h"

namespace quillmere {

namespace {

// memcmp() and compare() promise only the sign of their result, so it is reduced to -1, 0 or 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// std::string compares its chars as unsigned bytes, and a text that begins
// the other sorts first: the order the list keeps.
int compareTexts(std::string_view first, std::string_view second)
{
    return sign(first.compare(second));
}

// A network-order address as a number, so that 10.0.0.2 sorts before 10.0.0.10.
std::uint32_t numeric(std::uint32_t networkOrder)
{
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &networkOrder, bytes.size());
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The default order of the list, for rows and for whole records alike.
std::tuple<std::uint32_t, const MacAddress&> addressOrder(std::uint32_t ipAddress, const MacAddress& mac)
{
    // The tuple refers to the caller's MAC and must not outlive it.
    return {numeric(ipAddress), mac};
}

} // namespace

DeviceListing::DeviceListing(std::span<const DeviceView> devices)
    : DeviceListing(devices.size(), [&] {
          // The sum is taken first because the block is allocated once, by the constructor this
          // one delegates to.
          std::size_t bytes = 0;
          for (const DeviceView& device : devices)
              bytes += textBytes(device);
          return bytes;
      }())
{
    for (const DeviceView& device : devices)
        add(device);
}

DeviceListing::DeviceListing(std::size_t count, std::size_t textBytes)
    : texts_(std::make_unique_for_overwrite<char[]>(textBytes)), textRoom_(textBytes)
{
    // Adding more than `count` devices may reallocate this vector, so rows must be made only after
    // the last add().
    devices_.reserve(count);
}

// Must count no less than add() passes to keep(), or add() runs out of room and throws.
std::size_t DeviceListing::textBytes(const DeviceView& device)
{
    // A product named by its code is the product table's text, not a copy.
    return device.name.size() + device.productText.size();
}

std::string_view DeviceListing::keep(std::string_view text)
{
    // textUsed_ never exceeds textRoom_, so the subtraction can't wrap, as a sum with a huge size
    // could.
    if (text.size() > textRoom_ - textUsed_)
        throw std::length_error("listed devices: more text than the room given");
    char* kept = texts_.get() + textUsed_;
    std::copy(text.begin(), text.end(), kept);
    textUsed_ += text.size();
    return {kept, text.size()};
}

ListedDevice listedView(const DeviceView& device)
{
    return ListedDevice{device.mac,          device.ipAddress,  device.name,
                        productName(device), device.receivedOn, device.alsoReceivedOn};
}

void DeviceListing::add(const DeviceView& device)
{
    // The texts view the device's own storage until keep() replaces them. The push_back comes
    // last, so if keep() throws, no device with borrowed texts is listed.
    ListedDevice listed = listedView(device);
    listed.name = keep(listed.name);
    // A product named by its code is the product table's text, which stays.
    if (!device.productText.empty())
        listed.product = keep(listed.product);
    devices_.push_back(listed);
}

std::string DeviceRow::text(int columnIndex) const
{
    if (device == nullptr) {
        // A status row says what it is in the first column only.
        if (columnIndex != ColumnAddress)
            return {};
        switch (status) {
        case StatusRow::Searching: return texts::Searching;
        case StatusRow::NothingFound: return texts::NothingFound;
        case StatusRow::None: return {};
        }
        return {};
    }
    const ColumnEntry* shown = columnEntry(columnIndex);
    return shown != nullptr ? shown->text(*device) : std::string();
}

std::string DeviceRow::shownText(int columnIndex) const
{
    // Decoding comes first, as escapeControls() reads UTF-8: a lone byte 0xE9 becomes é this way,
    // but would show as \xE9 if the steps were swapped.
    return escapeControls(deviceTextUtf8(text(columnIndex)));
}

RowPicture DeviceRow::picture() const
{
    if (device == nullptr)
        return status == StatusRow::Searching ? RowPicture::Searching : RowPicture::NothingFound;
    return device->ipAddress == 0 ? RowPicture::DeviceWithoutAddress : RowPicture::Device;
}

int compareByMac(const ListedDevice& first, const ListedDevice& second)
{
    return sign(std::memcmp(first.mac.data(), second.mac.data(), first.mac.size()));
}

int compareByAddress(const ListedDevice& first, const ListedDevice& second)
{
    const auto a = addressOrder(first.ipAddress, first.mac);
    const auto b = addressOrder(second.ipAddress, second.mac);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareByName(const ListedDevice& first, const ListedDevice& second)
{
    const int byName = compareTexts(first.name, second.name);
    return byName != 0 ? byName : compareByAddress(first, second);
}

int compareByProduct(const ListedDevice& first, const ListedDevice& second)
{
    const int byProduct = compareTexts(first.product, second.product);
    return byProduct != 0 ? byProduct : compareByAddress(first, second);
}

int compareRows(const DeviceRow& first, const DeviceRow& second, int columnIndex)
{
    const ColumnEntry* sortedBy = columnEntry(columnIndex);
    // For an unknown column every pair gives 0, so the stable sort leaves the order unchanged.
    if (first.device == nullptr || second.device == nullptr || sortedBy == nullptr)
        return 0;
    return sortedBy->compare(*first.device, *second.device);
}

DeviceListing devicesFromTable()
{
    // Two walks, so that the texts are copied once into a block of the right
    // size; one hold of the lock, so that both see the same table.
    std::lock_guard lock(tableLock());
    std::size_t count = 0;
    std::size_t bytes = 0;
    deviceTable().forEachDevice([&](const DeviceView& device) {
        ++count;
        bytes += DeviceListing::textBytes(device);
    });
    DeviceListing devices(count, bytes);
    deviceTable().forEachDevice([&](const DeviceView& device) { devices.add(device); });
    return devices;
}

std::vector<DeviceRow> rowsFor(const DeviceListing& devices)
{
    std::vector<DeviceRow> rows;
    rows.reserve(devices.size());
    // Taken by reference: a copy in the loop would leave every row pointing at a dead local.
    for (const ListedDevice& device : devices)
        rows.push_back(DeviceRow{&device, StatusRow::None});
    return rows;
}

void sortRows(std::vector<DeviceRow>& rows, int columnIndex)
{
    std::stable_sort(rows.begin(), rows.end(), [columnIndex](const DeviceRow& a, const DeviceRow& b) {
        return compareRows(a, b, columnIndex) < 0;
    });
}

std::vector<DeviceRecord> sortedByAddress(std::vector<DeviceRecord> records)
{
    std::stable_sort(records.begin(), records.end(), [](const DeviceRecord& a, const DeviceRecord& b) {
        return addressOrder(a.ipAddress, a.mac) < addressOrder(b.ipAddress, b.mac);
    });
    return records;
}

void sortByAddress(std::vector<DeviceView>& devices)
{
    std::stable_sort(devices.begin(), devices.end(), [](const DeviceView& a, const DeviceView& b) {
        return addressOrder(a.ipAddress, a.mac) < addressOrder(b.ipAddress, b.mac);
    });
}

DeviceRow statusRow(StatusRow status)
{
    return DeviceRow{nullptr, status};
}

std::vector<DeviceRecord> recordsOfRows(std::span<const DeviceRow> rows, std::span<const DeviceRecord> stored)
{
    std::map<MacAddress, const DeviceRecord*> byMac;
    // emplace() keeps the first of several stored records with one MAC. The map holds pointers
    // into `stored`, which must stay in place until the loop below ends.
    for (const DeviceRecord& record : stored)
        byMac.emplace(record.mac, &record);
    std::vector<DeviceRecord> records;
    for (const DeviceRow& row : rows) {
        if (row.device == nullptr)
            continue;
        if (const auto found = byMac.find(row.device->mac); found != byMac.end()) {
            records.push_back(*found->second);
            continue;
        }
        DeviceRecord& shown = records.emplace_back();
        // Without the marker productName() would return null for this record.
        std::copy(Magic.begin(), Magic.end(), shown.marker.begin());
        shown.messageType = DiscoveryReply;
        shown.mac = row.device->mac;
        shown.ipAddress = row.device->ipAddress;
        // Cut so that each field keeps its last byte for the NUL.
        row.device->name.copy(shown.name, TextFieldSize - 1);
        // The row has no product code, so the shown name goes into productText, which
        // productName() prefers to the code. copy() writes no NUL itself, so the end of each text
        // relies on the new record's fields starting as zeros.
        row.device->product.copy(shown.productText, TextFieldSize - 1);
    }
    return records;
}

} // namespace quillmere
