#include "presentation/device_text.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(DeviceTextUtf8, KeepsValidUtf8AndReadsAnythingElseAsLatin1)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Lobby camera", "Lobby camera"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                                 // valid UTF-8 stays
        {"Caf\xE9", "Caf\xC3\xA9"},                                     // Latin-1 e-acute
        {"\x80", "\xC2\x80"},                                           // a lone continuation byte
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                               // overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},                   // a surrogate
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                               // cut short
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},       // above U+10FFFF
        {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},                       // four bytes, valid
        {"ok \xC3\xA9 then \xFF", "ok \xC3\x83\xC2\xA9 then \xC3\xBF"}, // one bad byte: all of it is Latin-1
        {"", ""},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(deviceTextUtf8(bytes), expected) << bytes;
}

} // namespace
} // namespace quillmere
