#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/device_columns.h"
#include "protocol/device_record.h"
#include "protocol/device_view.h"

namespace quillmere {

// What the device list shows, without any widget: either device rows, each
// referring to a compact copy of a table record, or one status row.
enum class StatusRow { None, Searching, NothingFound };

// The picture at the start of a row; a user interface maps each to its own.
enum class RowPicture : int { Device, DeviceWithoutAddress, Searching, NothingFound };
inline constexpr int RowPictureCount = 4;

// The part of a record that the list shows and sorts by, copied at a rebuild
// so that no row ever reaches a record the table has replaced or deleted. The
// texts are views into the DeviceListing that holds it (a name of the product
// table is not copied): valid for as long as that is.
struct ListedDevice {
    MacAddress mac{};
    std::uint32_t ipAddress = 0;  // network byte order
    std::string_view name;        // as the device sent it, cut at its field
    std::string_view product;     // productName() of the record
    std::uint32_t receivedOn = 0; // the record's adapters, network byte order
    std::uint32_t alsoReceivedOn = 0;
};

// The list's part of `device`, its texts viewing the device's own: valid for
// as long as those are (a listing that outlives them copies, below).
ListedDevice listedView(const DeviceView& device);

// The devices of one rebuild, in the table's order, with their texts in one
// block of their own: at 100,000 devices two strings each would be a second
// table. Moving keeps every device and text where it is, so rows stay valid.
class DeviceListing {
public:
    DeviceListing() = default;
    // Copies of `devices`, in their order.
    explicit DeviceListing(std::span<const DeviceView> devices);
    // Room for `count` devices whose texts take `textBytes` (textBytes()) in all.
    DeviceListing(std::size_t count, std::size_t textBytes);

    // What add() takes of the room given at construction for this device.
    static std::size_t textBytes(const DeviceView& device);
    // A copy of `device` after the others; std::length_error past the room.
    void add(const DeviceView& device);

    std::size_t size() const { return devices_.size(); }
    bool empty() const { return devices_.empty(); }
    const ListedDevice& operator[](std::size_t index) const { return devices_[index]; }
    std::vector<ListedDevice>::const_iterator begin() const { return devices_.begin(); }
    std::vector<ListedDevice>::const_iterator end() const { return devices_.end(); }

private:
    std::string_view keep(std::string_view text);

    std::vector<ListedDevice> devices_;
    std::unique_ptr<char[]> texts_;
    std::size_t textRoom_ = 0;
    std::size_t textUsed_ = 0;
};

// Small enough that a sort of thousands of rows moves only pointers.
struct DeviceRow {
    const ListedDevice* device = nullptr; // none: a status row
    StatusRow status = StatusRow::None;

    // The column texts as the device sent them (8-bit), for sorting and lookups.
    std::string text(int column) const;
    // The same as every window shows it: UTF-8, controls escaped.
    std::string shownText(int column) const;
    RowPicture picture() const;
};

// Each gives -1, 0 or 1; texts compare byte by byte as unsigned values, and
// MACs by their six bytes, which is the order of their upper-case hex text.
int compareByAddress(const ListedDevice& first, const ListedDevice& second);
int compareByMac(const ListedDevice& first, const ListedDevice& second);
int compareByName(const ListedDevice& first, const ListedDevice& second);
int compareByProduct(const ListedDevice& first, const ListedDevice& second);

// 0 when either row is a status row or the column is not 0..3.
int compareRows(const DeviceRow& first, const DeviceRow& second, int column);

// A compact copy of every table record, first to last, under the table lock.
DeviceListing devicesFromTable();

// One row per device, in the devices' order; the devices must outlive the rows.
std::vector<DeviceRow> rowsFor(const DeviceListing& devices);

// Stable ascending sort by compareRows. The rows refer to copies, so no lock
// is needed.
void sortRows(std::vector<DeviceRow>& rows, int column);

// The records in the list's default order (compareByAddress): by address,
// numerically, then by MAC; stable.
std::vector<DeviceRecord> sortedByAddress(std::vector<DeviceRecord> records);

// The same order for views of the table's devices; the views are moved, not the devices.
void sortByAddress(std::vector<DeviceView>& devices);

DeviceRow statusRow(StatusRow status);

// The records of the devices of `rows`, in their order (status rows left
// out): each as `stored` holds it, found by its MAC, or, gone from there
// since the list was built (a new discovery has begun), what its row shows,
// which is all there is.
std::vector<DeviceRecord> recordsOfRows(std::span<const DeviceRow> rows, std::span<const DeviceRecord> stored);

} // namespace quillmere
