/*
 * Builds one device's page as a single string, passing the device's free texts through escapeHtml
 * and putting in addresses and the numeric product code as formatted.
 */
#include "tools/devsim/web_page.h"

#include "platform/ipv4.h"

namespace quillmere::devsim {

std::string escapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Each input character is looked at once and the output never again, so the ampersand of an
    // entity just written is not escaped a second time.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string devicePage(const SimDevice& device)
{
    const std::string name = escapeHtml(device.name.value_or(DefaultDeviceName));
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + name
                       + "</title></head>\n<body>\n<h1>" + name + "</h1>\n<table>\n";
    // Joins the value in unchanged, so a caller with free text has to escape it first.
    const auto row = [&page](const char* label, const std::string& value) {
        page += std::string("<tr><th>") + label + "</th><td>" + value + "</td></tr>\n";
    };
    row("MAC address", macText(device.mac));
    row("IP address", platform::dottedQuadFromNetworkOrder(device.ipAddress));
    row("Subnet mask", platform::dottedQuadFromNetworkOrder(device.subnetMask));
    row("Gateway", platform::dottedQuadFromNetworkOrder(device.gateway));
    // The number stands in only when the device has no product text.
    row("Product", device.productText.empty() ? std::to_string(device.productCode) : escapeHtml(device.productText));
    if (!device.auxText.empty())
        row("Details", escapeHtml(device.auxText));
    page += "</table>\n</body></html>\n";
    return page;
}

} // namespace quillmere::devsim
