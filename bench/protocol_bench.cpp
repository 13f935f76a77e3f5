// How long the engine spends per datagram: decoding a typical DiscoveryReply
// and storing its record in a large table.

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "discovery/device_table.h"
#include "protocol/decode.h"

namespace quillmere {
namespace {

void appendField(std::vector<std::uint8_t>& out, std::uint8_t tag, std::string_view value)
{
    out.push_back(tag);
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

// A reply carrying every field a device sends, texts of ordinary length.
std::vector<std::uint8_t> typicalDiscoveryReply()
{
    std::vector<std::uint8_t> payload;
    appendField(payload, TagMac, std::string_view("\x00\x0A\x1B\x2C\x3D\x4E", 6));
    appendField(payload, TagIpAddress, "\xC0\xA8\x01\x14");
    appendField(payload, TagSubnetMask, "\xFF\xFF\xFF\x00");
    appendField(payload, TagGateway, "\xC0\xA8\x01\x01");
    appendField(payload, TagName, "Loading dock door controller");
    appendField(payload, TagAuxText, "firmware 2.4.1 build 7781");
    appendField(payload, TagProductCode, "\x05");
    appendField(payload, TagAuxCode, "\x09");
    appendField(payload, TagProductText, "Four-port serial device server");

    std::vector<std::uint8_t> message(HeaderSize);
    writeHeader(std::span(message).first<HeaderSize>(), DiscoveryReply, static_cast<std::uint16_t>(payload.size()));
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

void BM_DecodeDiscoveryReply(benchmark::State& state)
{
    const auto message = typicalDiscoveryReply();
    DeviceRecord record{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeMessage(message, record, nullptr));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_DecodeDiscoveryReply);

DeviceRecord deviceNumber(std::uint32_t number)
{
    DeviceRecord record{};
    std::memcpy(record.marker.data(), Magic.data(), Magic.size());
    record.messageType = DiscoveryReply;
    record.mac = {0x00, 0x0A, static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
                  static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
    std::strcpy(record.name, "device");
    return record;
}

// Replacing the last record walks the whole table: the worst case of a
// cycle in which every device answers again.
void BM_AddOrReplaceLastOf(benchmark::State& state)
{
    const auto size = static_cast<std::uint32_t>(state.range(0));
    DeviceTable table;
    for (std::uint32_t number = 0; number < size; ++number)
        table.addOrReplace(deviceNumber(number));
    const auto last = deviceNumber(size - 1);
    for (auto _ : state)
        table.addOrReplace(last);
    if (table.count() != size)
        state.SkipWithError("the table grew on a replacement");
}
BENCHMARK(BM_AddOrReplaceLastOf)->Arg(100)->Arg(10000);

} // namespace
} // namespace quillmere
