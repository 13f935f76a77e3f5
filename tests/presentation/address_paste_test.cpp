#include "presentation/address_paste.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(AddressPaste, FillsTheControlRefusesWithTheReasonOrLeavesTheTextToTheField)
{
    struct Case {
        const char* pasted;
        const char* address; // null: no whole address
        const char* mask;    // null: the mask stays
        const char* refusal; // empty: not refused
    };
    const Case cases[] = {
        {"192.168.1.10", "192.168.1.10", nullptr, ""},
        {" 172.16.0.1\r\n", "172.16.0.1", nullptr, ""}, // as copied from a page or a terminal
        {"10.0.0.5/24", "10.0.0.5", "255.255.255.0", ""},
        {"10.0.0.5/0", "10.0.0.5", "0.0.0.0", ""},
        // The command line's rules, so the text means the same address in every program.
        {"10.0.0.010", nullptr, nullptr,
         "Not an address: a field with a leading zero is ambiguous (010 is 8 to some programs)."},
        {"10.0.0.5/08", nullptr, nullptr, "Not an address: a prefix length with a leading zero is ambiguous."},
        {"1.2.3.256", nullptr, nullptr, "Not an address: 256 is above 255."},
        {"10.0.0.5/33", nullptr, nullptr, "Not an address: the prefix length 33 is above 32."},
        {"10.0.0", nullptr, nullptr, "Not an address: the address ends after 3 of 4 fields."},
        {"/24", nullptr, nullptr, "Not an address: expected a digit."},
        // One number, or no address at all: the field's own rules take it.
        {"7", nullptr, nullptr, ""},
        {"300", nullptr, nullptr, ""},
        {"abc", nullptr, nullptr, ""},
        {"  ", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        const AddressPaste paste = addressPaste(c.pasted);
        EXPECT_EQ(paste.refusal, c.refusal);
        ASSERT_EQ(paste.address.has_value(), c.address != nullptr);
        if (!paste.address)
            continue;
        EXPECT_EQ(platform::dottedQuadFromNetworkOrder(paste.address->address), c.address);
        ASSERT_EQ(paste.address->mask.has_value(), c.mask != nullptr);
        if (c.mask) {
            EXPECT_EQ(platform::dottedQuadFromNetworkOrder(*paste.address->mask), c.mask);
        }
    }
}

} // namespace
} // namespace quillmere
