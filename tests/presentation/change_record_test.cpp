/*
 * Pins down the exact text in which changes to devices are written, as one line of JSON per record
 * and as a CSV table. Both tests format the same two records, one nearly full and one nearly
 * empty, so they show how a missing value looks in each format. The comparisons are byte for byte,
 * so a renamed key, a moved column or another line end fails them.
 */
#include "presentation/change_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ipv4.h"

namespace quillmere {
namespace {

// The values go in by position, address, mask, gateway, and must keep that order. A malformed text
// throws.
AddressSettings settings(const char* ip, const char* mask = "255.255.255.0", const char* gateway = "0.0.0.0")
{
    return {platform::networkOrderFromDottedQuad(ip).value(), platform::networkOrderFromDottedQuad(mask).value(),
            platform::networkOrderFromDottedQuad(gateway).value()};
}

// One record with every field, one of a device that was not found.
std::vector<ChangeRecord> records()
{
    // Has no settings after the change, since the device refused them: null in the JSON, three
    // empty cells in the CSV.
    ChangeRecord refused;
    refused.time = "2026-12-25T07:12:03Z";
    refused.line = 3;
    refused.mac = {0x02, 0, 0, 0, 0, 0x0A};
    refused.name = "=Hall \"East\", B\xC3\xBCro"; // a formula's start, a quote, a comma and a u-umlaut
    refused.before = settings("0.0.0.0", "255.0.0.0");
    refused.planned = settings("192.168.1.30", "255.255.255.0", "192.168.1.1");
    refused.steps = {{"set", "refused"}};
    refused.result = "refused";
    refused.message = "refused (error code 4); message from device: Invalid password";
    refused.deviceMessage = "Invalid password";
    // Line, name, settings before, steps and device message are left at their defaults, which come
    // out as 0, empty texts, null and an empty list.
    ChangeRecord missing;
    missing.time = "2026-12-25T07:12:09Z";
    missing.mac = {0x02, 0, 0, 0, 0, 0x0B};
    missing.planned = settings("192.168.1.31");
    missing.result = "not-found";
    missing.message = "not found";
    return {refused, missing};
}

TEST(ChangeRecord, EachRecordIsOneLineOfAsciiJsonWithEveryKey)
{
    const std::vector<ChangeRecord> both = records();
    EXPECT_EQ(changeRecordLine(both[0]),
              R"({"time":"2026-12-25T07:12:03Z","line":3,"mac":"02:00:00:00:00:0A","name":"=Hall \"East\", B\u00fcro",)"
              R"("before":{"ip":"0.0.0.0","subnetMask":"255.0.0.0","gateway":"0.0.0.0"},)"
              R"("planned":{"ip":"192.168.1.30","subnetMask":"255.255.255.0","gateway":"192.168.1.1"},"after":null,)"
              R"("steps":[{"step":"set","result":"refused"}],"result":"refused",)"
              R"("message":"refused (error code 4); message from device: Invalid password",)"
              R"("deviceMessage":"Invalid password"})"
              "\n");
    // Keys without a value are still written, so a reader can rely on finding the same keys in
    // each line.
    EXPECT_EQ(changeRecordLine(both[1]),
              R"({"time":"2026-12-25T07:12:09Z","line":0,"mac":"02:00:00:00:00:0B","name":"","before":null,)"
              R"("planned":{"ip":"192.168.1.31","subnetMask":"255.255.255.0","gateway":"0.0.0.0"},"after":null,)"
              R"("steps":[],"result":"not-found","message":"not found","deviceMessage":""})"
              "\n");
}

TEST(ChangeRecord, CsvHasAColumnPerFieldAndKeepsTextsAsText)
{
    // Both rows have the header's 17 cells, empty ones included. The name is quoted for its comma
    // and quotes, its inner quotes are doubled, and an apostrophe goes before the "=" so that a
    // spreadsheet does not take it for a formula. A step is written as step=result, and lines end
    // in CR LF.
    EXPECT_EQ(changeRecordsCsv(records()),
              "time,line,mac,name,ip before,mask before,gateway before,ip planned,mask planned,gateway planned,"
              "ip after,mask after,gateway after,steps,result,message,device message\r\n"
              "2026-12-25T07:12:03Z,3,02:00:00:00:00:0A,\"'=Hall \"\"East\"\", B\xC3\xBCro\",0.0.0.0,255.0.0.0,0.0.0.0,"
              "192.168.1.30,255.255.255.0,192.168.1.1,,,,set=refused,refused,"
              "refused (error code 4); message from device: Invalid password,Invalid password\r\n"
              "2026-12-25T07:12:09Z,0,02:00:00:00:00:0B,,,,,192.168.1.31,255.255.255.0,0.0.0.0,,,,,not-found,"
              "not found,\r\n");
}

} // namespace
} // namespace quillmere
