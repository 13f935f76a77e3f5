// Feeds arbitrary datagrams to the reply decoder and traps on any broken
// promise of its results; AddressSanitizer catches a read past the datagram.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/fuzz_support.h"
#include "protocol/decode.h"

namespace {

using namespace quillmere;
using fuzz::require;

bool endsInside(const char* text, std::size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

void checkFilledRecord(const DeviceRecord& record, std::span<const std::uint8_t> message)
{
    require(std::memcmp(record.marker.data(), Magic.data(), Magic.size()) == 0);
    require(endsInside(record.name, TextFieldSize));
    require(endsInside(record.auxText, TextFieldSize));
    require(endsInside(record.productText, TextFieldSize));
    require(record.auxCode <= 127);
    require(record.productCode <= 16);
    // replyMac reads by the same rules, so the two must agree.
    require(record.mac == replyMac(message).value_or(MacAddress{}));
    // So does the receive path's view, texts and all.
    const auto device = decodeDiscoveryReply(message);
    require(device.has_value());
    DeviceRecord fromView{}; // as the record above starts
    fillRecord(fromView, *device);
    require(std::memcmp(&fromView, &record, sizeof record) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::ExactInput input(data, size);
    const std::span<const std::uint8_t> message = input.bytes();

    DeviceRecord record{};
    DeviceMessage deviceMessage{};
    const auto result = decodeMessage(message, record, &deviceMessage);
    require(result == ResultOk || result == ResultBadReply || result == ResultRefused);
    require(endsInside(deviceMessage.data(), deviceMessage.size()));

    const auto type = messageType(message);
    switch (record.messageType) {
    case 0: {
        // Untouched: only a message that is no reply, or no message at all.
        require(result == ResultBadReply);
        const DeviceRecord zeroed{};
        require(std::memcmp(&record, &zeroed, sizeof record) == 0);
        break;
    }
    case DiscoveryReply:
        require(type == DiscoveryReply && result != ResultRefused);
        checkFilledRecord(record, message);
        break;
    case NetConfigReply:
    case RebootReply: require(type == record.messageType && !decodeDiscoveryReply(message)); break;
    default: require(false);
    }
    if (deviceMessage[0] != '\0')
        require(result == ResultRefused);
    return 0;
}
