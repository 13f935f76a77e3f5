/*
 * Keeps the discovered devices in three structures that must agree: the device entries, a text
 * store that holds their strings, and an index from MAC to position. A reply is looked up by MAC
 * under the table lock, then either updates its entry in place or appends a new one, and its texts
 * are written last. Readers build a view from an entry and its text block, or take a copy that
 * outlives the lock. Clearing empties everything together and then wakes the worker.
 */
#include "discovery/device_table.h"

#include <algorithm>
#include <mutex>

#include "discovery/wake_event.h"
#include "protocol/channel.h"

namespace quillmere {

// Three texts cut to TextFieldSize - 1 bytes each are the most storeTexts asks for in one block.
static_assert(3 * (TextFieldSize - 1) <= TextStore::LargestBlock, "a device's texts fit in one block");

// The same MAC answering on two adapters is one device reachable through
// both: it stays with the first, and the other is remembered beside it.
void DeviceTable::keepFirstAdapter(StoredDevice& stored, const DeviceView& replacement)
{
    // An entry with no known adapter takes over both fields from the new reply.
    if (stored.receivedOn == 0) {
        stored.receivedOn = replacement.receivedOn;
        stored.alsoReceivedOn = replacement.alsoReceivedOn;
        return;
    }
    // One further adapter is remembered, the latest: heard on A, then B, then C, the device ends
    // with A and C. An unknown adapter, or A again, changes nothing.
    const std::uint32_t heard = replacement.receivedOn;
    if (heard != 0 && heard != stored.receivedOn)
        stored.alsoReceivedOn = heard;
}

// Packs the three texts end to end without terminators; the stored lengths are what view() splits
// them by.
void DeviceTable::storeTexts(StoredDevice& stored, const DeviceView& device)
{
    // A view's texts are at most TextFieldSize - 1 bytes; one sent longer
    // through a hand-made view is cut as the decoder cuts it.
    const auto cut = [](std::string_view text) { return text.substr(0, TextFieldSize - 1); };
    const std::string_view name = cut(device.name);
    const std::string_view auxText = cut(device.auxText);
    const std::string_view productText = cut(device.productText);
    const std::size_t size = name.size() + auxText.size() + productText.size();
    // A device that answers again with the same texts, or shorter ones, keeps its block.
    if (size > TextStore::capacity(stored.textsClass)) {
        texts_.release({stored.texts, stored.textsClass});
        const TextStore::Block block = texts_.allocate(size);
        stored.texts = block.handle;
        stored.textsClass = block.sizeClass;
    }
    // Fetched only now, because the handle may have just changed.
    char* out = texts_.data(stored.texts);
    out = std::copy(name.begin(), name.end(), out);
    out = std::copy(auxText.begin(), auxText.end(), out);
    std::copy(productText.begin(), productText.end(), out);
    stored.nameLength = static_cast<std::uint8_t>(name.size());
    stored.auxTextLength = static_cast<std::uint8_t>(auxText.size());
    stored.productTextLength = static_cast<std::uint8_t>(productText.size());
}

// The lambda lets the index read a MAC by position from devices_, so the two must stay in step.
// Callers hold the table lock.
std::optional<std::uint32_t> DeviceTable::positionOf(const MacAddress& mac) const
{
    return positionByMac_.find(mac,
                               [this](std::uint32_t position) -> const MacAddress& { return devices_[position].mac; });
}

DeviceView DeviceTable::view(const StoredDevice& stored) const
{
    // With a name of 5 bytes and an auxText of 3, auxText starts at offset 5 and productText at
    // offset 8.
    const char* texts = texts_.data(stored.texts);
    const char* auxText = texts + stored.nameLength;
    const char* productText = auxText + stored.auxTextLength;
    return DeviceView{stored.mac,
                      stored.productCode,
                      stored.auxCode,
                      stored.ipAddress,
                      stored.subnetMask,
                      stored.gateway,
                      {texts, stored.nameLength},
                      {auxText, stored.auxTextLength},
                      {productText, stored.productTextLength},
                      stored.receivedOn,
                      stored.alsoReceivedOn};
}

void DeviceTable::addOrReplace(const DeviceView& device)
{
    std::lock_guard lock(tableLock());
    StoredDevice* stored = nullptr;
    if (const auto position = positionOf(device.mac)) {
        stored = &devices_[*position];
        keepFirstAdapter(*stored, device);
    } else if (devices_.size() >= MaxDevices) {
        // Known MACs were looked up first, so a full table still takes updates; only a new device
        // is dropped.
        cut_.store(true);
        return;
    } else {
        // The zero-byte block gives storeTexts a valid handle and size class to compare with and
        // release.
        const TextStore::Block block = texts_.allocate(0);
        stored = &devices_.emplace_back(StoredDevice{device.mac, 0, 0, 0, 0, 0, device.receivedOn,
                                                     device.alsoReceivedOn, block.handle, 0, 0, 0, block.sizeClass});
        // Done after the append, so that the position handed over already names this device.
        positionByMac_.insert(device.mac, static_cast<std::uint32_t>(devices_.size() - 1));
        count_.store(devices_.size());
    }
    // New and known devices both pass here; the MAC and the adapters were settled above.
    stored->productCode = device.productCode;
    stored->auxCode = device.auxCode;
    stored->ipAddress = device.ipAddress;
    stored->subnetMask = device.subnetMask;
    stored->gateway = device.gateway;
    storeTexts(*stored, device);
}

bool DeviceTable::holdsSame(const DeviceView& device) const
{
    std::lock_guard lock(tableLock());
    const auto position = positionOf(device.mac);
    if (!position)
        return false;
    const DeviceView held = view(devices_[*position]);
    const auto cut = [](std::string_view text) { return text.substr(0, TextFieldSize - 1); };
    // Either remembered adapter counts as the same. The incoming texts are cut as storeTexts cuts
    // them, or an overlong one would differ from its stored form every time.
    return (device.receivedOn == held.receivedOn || device.receivedOn == held.alsoReceivedOn)
           && device.productCode == held.productCode && device.auxCode == held.auxCode
           && device.ipAddress == held.ipAddress && device.subnetMask == held.subnetMask
           && device.gateway == held.gateway && cut(device.name) == held.name && cut(device.auxText) == held.auxText
           && cut(device.productText) == held.productText;
}

std::optional<DeviceRecord> DeviceTable::recordFor(const MacAddress& mac) const
{
    std::lock_guard lock(tableLock());
    const auto position = positionOf(mac);
    if (!position)
        return std::nullopt;
    // Copied while the lock is held, because the view points into the table's storage.
    return recordOf(view(devices_[*position]));
}

std::uint32_t DeviceTable::adapterOf(const MacAddress& mac) const
{
    std::lock_guard lock(tableLock());
    const auto position = positionOf(mac);
    return position ? devices_[*position].receivedOn : 0;
}

void DeviceTable::clearAndRediscover()
{
    {
        std::lock_guard lock(tableLock());
        // Entries, texts and index go under one lock: a position or handle left over would refer
        // to something no longer there.
        devices_.clear();
        texts_.clear();
        positionByMac_.clear();
        count_.store(0);
        cut_.store(false);
    }
    // Never under the lock: the woken worker takes it at once.
    wakeEvent().set();
}

DeviceTable& deviceTable()
{
    // Created on first use and never deleted, so code that runs during program exit can still
    // reach it.
    static auto* table = new DeviceTable;
    return *table;
}

} // namespace quillmere
