// How long the engine spends decoding a typical DiscoveryReply: into a whole
// record, as the exchanges and tools do, and into the view of the datagram
// that the receive path stores from.

#include <benchmark/benchmark.h>

#include "protocol/decode.h"
#include "protocol/message.h"
#include "tests/support/message_bytes.h"

namespace quillmere {
namespace {

using test::field;
using test::join;
using test::textField;

// A reply carrying every field a device sends, texts of ordinary length.
test::Bytes typicalDiscoveryReply()
{
    return test::message(DiscoveryReply, join({
                                             test::macField({0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}),
                                             field(TagIpAddress, {192, 168, 1, 20}),
                                             field(TagSubnetMask, {255, 255, 255, 0}),
                                             field(TagGateway, {192, 168, 1, 1}),
                                             textField(TagName, "Loading dock door controller"),
                                             textField(TagAuxText, "firmware 2.4.1 build 7781"),
                                             field(TagProductCode, {5}),
                                             field(TagAuxCode, {9}),
                                             textField(TagProductText, "Four-port serial device server"),
                                         }));
}

void BM_DecodeDiscoveryReply(benchmark::State& state)
{
    const auto message = typicalDiscoveryReply();
    DeviceRecord record{};
    // A reply the decoder rejects part-way would time only its first fields.
    if (decodeMessage(message, record, nullptr) != ResultOk) {
        state.SkipWithError("the typical reply does not decode whole");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeMessage(message, record, nullptr));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_DecodeDiscoveryReply);

void BM_DecodeDiscoveryReplyView(benchmark::State& state)
{
    const auto message = typicalDiscoveryReply();
    if (!decodeDiscoveryReply(message)) {
        state.SkipWithError("the typical reply gives no device");
        return;
    }
    for (auto _ : state) {
        auto device = decodeDiscoveryReply(message);
        benchmark::DoNotOptimize(device);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_DecodeDiscoveryReplyView);

} // namespace
} // namespace quillmere
