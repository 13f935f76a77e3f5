// How long the engine spends decoding a typical DiscoveryReply.

#include <array>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/decode.h"
#include "protocol/message.h"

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

} // namespace
} // namespace quillmere
