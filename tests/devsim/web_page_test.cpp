/*
 * Renders simulated devices with devicePage and searches the HTML for exact pieces, to show that a
 * device's texts come out escaped and that its name, MAC and IP address are on the page.
 */
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "tools/devsim/web_page.h"

namespace quillmere::devsim {
namespace {

TEST(WebPage, DeviceTextsAreEscaped)
{
    SimDevice device;
    device.name = "<script>alert('x')</script> & \"co\"";
    device.productText = "<b>Panel</b>";
    device.auxText = "a<i>";
    const std::string page = devicePage(device);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;co&quot;"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;Panel&lt;/b&gt;"), std::string::npos);
}

TEST(WebPage, NamesTheDeviceAndItsAddress)
{
    SimDevice device;
    device.name = "Hall";
    device.mac = {0x02, 0, 0, 0, 0xAB, 0x01};
    // SimDevice holds the address in network order, so htonl turns 0x7F00050A into the bytes 127,
    // 0, 5 and 10.
    device.ipAddress = htonl(0x7F00050A);
    const std::string page = devicePage(device);
    EXPECT_NE(page.find("<title>Hall</title>"), std::string::npos);
    EXPECT_NE(page.find("02:00:00:00:AB:01"), std::string::npos);
    EXPECT_NE(page.find("127.0.5.10"), std::string::npos);
}

} // namespace
} // namespace quillmere::devsim
