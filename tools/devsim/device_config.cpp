/*
 * Builds the list of simulated devices, either from the JSON text of a device file or by counting
 * up from a first address. For a file, parseDevices turns the text into a document and notes where
 * the entries start, deviceFrom hands each key of an entry to its reader in KeyReaders, and a last
 * pass refuses a MAC held twice. The readers throw ConfigError from any depth, and devicesFromJson
 * turns it, like the parser's own exceptions, into an error text and an empty result.
 */
#include "tools/devsim/device_config.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/ipv4.h"

namespace quillmere::devsim {

namespace {

using nlohmann::json;

// In host byte order, which is why generatedDevices passes it through toNetworkOrder before
// storing it.
constexpr std::uint32_t GeneratedMask = 0xFF000000;
constexpr int ProductCodesInTurn = 16;

// Thrown inside this file only, to carry a message out of nested reads.
struct ConfigError {
    std::string message;
};

// The digit's value, 0 to 15, or -1 for any other character, so a caller can test for a bad digit
// by sign.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // tolower is undefined for negative values, which a plain char above 0x7F may be, hence the
    // step through unsigned char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Hex bytes; spaces between bytes are allowed for readability.
std::vector<std::uint8_t> hexBytes(const std::string& text, const std::string& what)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // Digits are taken in pairs, and a space may stand only between pairs. "0A F" gives 0x0A
        // and then fails, because F has no partner and low becomes -1; "0 A" fails because the
        // space is read as the low digit. An empty text gives no bytes and no error.
        const int high = hexDigit(text[i]);
        const int low = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            throw ConfigError{what + " is not hexadecimal bytes: \"" + text + "\""};
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        i += 2;
    }
    return bytes;
}

MacAddress macFrom(const std::string& text, const std::string& what)
{
    // Only the form the device list shows (the other forms parseMac reads start
    // with a digit where this one has its first ':').
    const auto mac = parseMac(text);
    // The order of the tests matters: text[2] is looked at only once parseMac has accepted the
    // text, which might otherwise be shorter than that.
    if (!mac || text[2] != ':')
        throw ConfigError{what + " is not a MAC like 02:00:00:00:00:01: \"" + text + "\""};
    return *mac;
}

const json& typed(const json& value, json::value_t type, const std::string& what, const char* expected)
{
    // The library stores a parsed whole number as unsigned when it has no minus sign and as signed
    // when it has one, so 5 and -5 differ in type. Both must pass where number_integer is asked
    // for; 5.0 is a float and is refused.
    if (value.type() != type && !(type == json::value_t::number_integer && value.is_number_unsigned()))
        throw ConfigError{what + " must be " + expected};
    // The same reference that came in, so the result lives only as long as the document the value
    // belongs to.
    return value;
}

std::string text(const json& value, const std::string& what)
{
    return typed(value, json::value_t::string, what, "a string").get<std::string>();
}

int integer(const json& value, const std::string& what, int lowest, int highest)
{
    typed(value, json::value_t::number_integer, what, "a whole number");
    // The range is checked at 64 bits, before the cast to int: 4294967296 cut down to 32 bits
    // would be 0 and pass. An unsigned number too large for long long turns negative here, and so
    // falls below the lowest value of 0 that the readers ask for.
    const auto number = value.get<long long>();
    if (number < lowest || number > highest)
        throw ConfigError{what + " must be " + std::to_string(lowest) + " to " + std::to_string(highest)};
    return static_cast<int>(number);
}

// Only JSON's own true and false are taken; 0, 1 and "true" are refused by typed.
bool flag(const json& value, const std::string& what)
{
    return typed(value, json::value_t::boolean, what, "true or false").get<bool>();
}

std::uint32_t address(const json& value, const std::string& what)
{
    const std::string quad = text(value, what);
    const auto result = platform::networkOrderFromDottedQuad(quad);
    if (!result)
        throw ConfigError{what + " is not a dotted quad: \"" + quad + "\""};
    return *result;
}

// "line L, column C" of the 1-based byte position the parser gave, so that
// someone editing the file by hand finds the fault.
std::string placeOf(std::string_view text, std::size_t byte)
{
    const std::size_t before = std::min(byte > 0 ? byte - 1 : 0, text.size());
    const auto head = text.substr(0, before);
    const auto lineStart = head.rfind('\n');
    const auto line = std::count(head.begin(), head.end(), '\n') + 1;
    const auto column = before - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's message without its "[json.exception.out_of_range.406] ".
std::string withoutExceptionId(std::string_view message)
{
    // A message that does not start with a bracket, or has no "] " in it, is passed on whole.
    const auto end = message.starts_with('[') ? message.find("] ") : std::string_view::npos;
    return std::string(end == std::string_view::npos ? message : message.substr(end + 2));
}

// The text as the JSON parser reads it, noting how far it has read: its
// events do not say where they are, and a duplicate key is refused with its place.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator(std::string_view text, std::size_t at, std::size_t* reached)
        : text_(text), at_(at), reached_(reached)
    {
    }
    reference operator*() const { return text_[at_]; }
    // Reports the number of characters consumed, which is also the position, counted from 1, of
    // the character just read. The callback in parseDevices relies on this when it takes reached
    // as a place.
    TrackingIterator& operator++()
    {
        *reached_ = ++at_;
        return *this;
    }
    TrackingIterator operator++(int)
    {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    // Compares positions only, so it has meaning just for iterators over the same text.
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

private:
    std::string_view text_;
    std::size_t at_;
    // A pointer, because the parser advances copies of the iterator: they all report to the one
    // counter, which must outlive them.
    std::size_t* reached_;
};

// The document, with where each device's entry starts (a byte position from
// 1, as the parser's errors give it). Throws ConfigError for a key given
// twice in one object, which the parser itself would take, the last one winning.
json parseDevices(std::string_view text, std::vector<std::size_t>& entryStarts)
{
    std::size_t reached = 0;
    // One set for each object now open, the innermost last. The same key in two devices therefore
    // lands in two sets and is no duplicate.
    std::vector<std::set<std::string>> keysOfOpenObjects;
    const json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            keysOfOpenObjects.emplace_back();
            // Depth 1 is an object directly inside the outer array. The parser has just read its
            // opening brace, so reached is the brace's own position: 2 for a text that begins with
            // "[{".
            if (depth == 1)
                entryStarts.push_back(reached);
        } else if (event == json::parse_event_t::object_end) {
            keysOfOpenObjects.pop_back();
        } else if (event == json::parse_event_t::key
                   && !keysOfOpenObjects.back().insert(parsed.get<std::string>()).second) {
            // The parser has read the key's closing quote; the place is its opening one.
            const std::size_t opening = reached >= 2 ? text.rfind('"', reached - 2) : 0;
            // Keys of a device entry come at depth 2, and the entry's start is already in
            // entryStarts, so its size is the number of the device, counted from 1.
            const std::string device = depth == 2 ? "device " + std::to_string(entryStarts.size()) + ": " : "";
            throw ConfigError{device + "the key \"" + parsed.get<std::string>() + "\" is given twice ("
                              + placeOf(text, opening == std::string_view::npos ? reached : opening + 1) + ")"};
        }
        // False would make the parser leave the value out of the document.
        return true;
    };
    // Malformed text leaves here as json::parse_error, which devicesFromJson turns into a line and
    // column.
    return json::parse(TrackingIterator(text, 0, &reached), TrackingIterator(text, text.size(), &reached), noteKeys);
}

// How each key of a device entry is read into the device.
using KeyReader = void (*)(SimDevice& device, const json& value, const std::string& what);

// Each row pairs a key as spelled in the file with the code that checks its value and stores it.
// The third argument, w, leads the message when the value is refused. A key with no row here is an
// error in deviceFrom, so a new setting needs a row before a file can use it.
const std::pair<std::string_view, KeyReader> KeyReaders[] = {
    {"mac", [](SimDevice& d, const json& v, const std::string& w) { d.mac = macFrom(text(v, w), w); }},
    {"ip", [](SimDevice& d, const json& v, const std::string& w) { d.ipAddress = address(v, w); }},
    {"mask", [](SimDevice& d, const json& v, const std::string& w) { d.subnetMask = address(v, w); }},
    {"gateway", [](SimDevice& d, const json& v, const std::string& w) { d.gateway = address(v, w); }},
    {"name",
     [](SimDevice& d, const json& v, const std::string& w) {
         // null gives a device with no name at all, which is not the same as "", an empty name.
         d.name = v.is_null() ? std::nullopt : std::optional(text(v, w));
     }},
    {"nameHex",
     [](SimDevice& d, const json& v, const std::string& w) {
         // Allows names that a JSON string cannot carry, such as bytes that are not UTF-8.
         // Building from the two iterators keeps zero bytes: "41 00 42" gives a name of three
         // bytes.
         const auto bytes = hexBytes(text(v, w), w);
         d.name = std::string(bytes.begin(), bytes.end());
     }},
    {"productCode", [](SimDevice& d, const json& v, const std::string& w) { d.productCode = integer(v, w, 0, 255); }},
    {"productText", [](SimDevice& d, const json& v, const std::string& w) { d.productText = text(v, w); }},
    {"auxCode", [](SimDevice& d, const json& v, const std::string& w) { d.auxCode = integer(v, w, 0, 255); }},
    {"auxText", [](SimDevice& d, const json& v, const std::string& w) { d.auxText = text(v, w); }},
    {"password", [](SimDevice& d, const json& v, const std::string& w) { d.password = text(v, w); }},
    {"refusalMessage", [](SimDevice& d, const json& v, const std::string& w) { d.refusalMessage = text(v, w); }},
    {"silent", [](SimDevice& d, const json& v, const std::string& w) { d.silent = flag(v, w); }},
    {"answerTwice", [](SimDevice& d, const json& v, const std::string& w) { d.answerTwice = flag(v, w); }},
    {"replyDelayMs",
     [](SimDevice& d, const json& v, const std::string& w) { d.replyDelayMs = integer(v, w, 0, 3600000); }},
    {"floodMs", [](SimDevice& d, const json& v, const std::string& w) { d.floodMs = integer(v, w, 0, 3600000); }},
    {"resultFlag",
     [](SimDevice& d, const json& v, const std::string& w) {
         // null counts as an absent key and leaves the default in place.
         if (!v.is_null())
             d.resultFlag = static_cast<std::uint8_t>(integer(v, w, 0, 255));
     }},
    {"revertsAfterRestart",
     [](SimDevice& d, const json& v, const std::string& w) { d.revertsAfterRestart = flag(v, w); }},
    {"goneAfterRestart", [](SimDevice& d, const json& v, const std::string& w) { d.goneAfterRestart = flag(v, w); }},
    {"appearsAfterMs",
     [](SimDevice& d, const json& v, const std::string& w) { d.appearsAfterMs = integer(v, w, 0, 3600000); }},
    {"extraDatagramsHex",
     [](SimDevice& d, const json& v, const std::string& w) {
         // Checked first because looping over a value that is no array would not fail by itself:
         // an object would yield its members' values.
         typed(v, json::value_t::array, w, "an array of hex strings");
         for (const auto& datagram : v)
             d.extraDatagrams.push_back(hexBytes(text(datagram, w), w));
     }},
};

SimDevice deviceFrom(const json& entry, int index)
{
    const std::string where = "device " + std::to_string(index);
    if (!entry.is_object())
        throw ConfigError{where + " is not an object"};
    SimDevice device;
    // Set before the keys are read, so that a "mac" key replaces it.
    device.mac = generatedMac(index);
    // Both keys write device.name, so without this test the one read later would win silently.
    if (entry.contains("name") && entry.contains("nameHex"))
        throw ConfigError{where + ": give \"name\" or \"nameHex\", not both"};

    // The library keeps an object's keys sorted, so they come in alphabetical order, not the
    // file's. Of several bad keys in one entry, the first by that order is reported.
    for (const auto& item : entry.items()) {
        // Named copies, not structured bindings: clang 14 cannot capture a binding.
        const std::string& key = item.key();
        const json& value = item.value();
        const auto reader = std::find_if(std::begin(KeyReaders), std::end(KeyReaders),
                                         [&key](const auto& known) { return known.first == key; });
        if (reader == std::end(KeyReaders))
            throw ConfigError{where + ": unknown key \"" + key + "\""};
        // For the key "ip" of the third entry the prefix is: device 3: "ip". The reader's
        // complaint, such as "must be a string", follows it.
        reader->second(device, value, where + ": \"" + key + "\"");
    }
    return device;
}

} // namespace

// Uses the low 24 bits of the index, high byte first: 300 is 0x00012C and gives 02:00:00:00:01:2C.
// Indexes above 0xFFFFFF would repeat earlier MACs. The leading 0x02 marks a locally administered
// address, outside the ranges given to manufacturers.
MacAddress generatedMac(int index)
{
    return {0x02,
            0x00,
            0x00,
            static_cast<std::uint8_t>(index >> 16 & 0xFF),
            static_cast<std::uint8_t>(index >> 8 & 0xFF),
            static_cast<std::uint8_t>(index & 0xFF)};
}

std::optional<std::vector<SimDevice>> devicesFromJson(std::string_view text, std::string& error)
{
    json document;
    std::vector<std::size_t> entryStarts;
    try {
        document = parseDevices(text, entryStarts);
    } catch (const ConfigError& failure) {
        error = failure.message;
        return std::nullopt;
    } catch (const json::parse_error& failure) {
        // parse_error derives from json::exception, so its handler has to stand before the general
        // one. It carries the byte from which the place is worked out.
        error = "the device file is not valid JSON (" + placeOf(text, failure.byte) + ")";
        return std::nullopt;
    } catch (const json::exception& failure) {
        // A number beyond what a double holds, such as 1e400, among others.
        error = "the device file cannot be read as JSON: " + withoutExceptionId(failure.what());
        return std::nullopt;
    }
    // A lone object or number is valid JSON and gets this far. An empty array passes and gives an
    // empty list, not an error.
    if (!document.is_array()) {
        error = "the device file must hold an array of devices";
        return std::nullopt;
    }
    std::vector<SimDevice> devices;
    try {
        // Raised before each use, so the first entry is device 1.
        int index = 0;
        for (const json& entry : document)
            devices.push_back(deviceFrom(entry, ++index));
    } catch (const ConfigError& failure) {
        error = failure.message;
        return std::nullopt;
    }
    // Two devices with one MAC would answer as one to every exchange but the search.
    std::map<MacAddress, std::size_t> firstWithMac;
    // Runs after all entries are read, because a MAC given in the file can also clash with one
    // made from a place: device 1 with "mac" 02:00:00:00:00:02 collides with a device 2 that gives
    // none.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto [first, inserted] = firstWithMac.emplace(devices[i].mac, i);
        if (inserted)
            continue;
        // emplace leaves an existing entry alone, so first still points to the earliest holder.
        // entryStarts[i] belongs to devices[i] because deviceFrom has already refused any entry
        // that is not an object, leaving one start for each device.
        error = "device " + std::to_string(i + 1) + " has the MAC " + macText(devices[i].mac) + " of device "
                + std::to_string(first->second + 1) + " (" + placeOf(text, entryStarts[i]) + ")";
        return std::nullopt;
    }
    return devices;
}

std::optional<std::vector<SimDevice>> generatedDevices(int count, std::uint32_t firstAddress, std::string& error)
{
    if (count < 0 || count > MostGeneratedDevices) {
        error = "the number of devices must be 0 to " + std::to_string(MostGeneratedDevices);
        return std::nullopt;
    }
    const std::uint32_t first = platform::toHostOrder(firstAddress);
    // Tests for overflow without causing it: for 3 devices the first address may be at most
    // 0xFFFFFFFD. The test of count comes first because for 0 the subtraction would wrap and leave
    // 0 as the only address allowed.
    if (count > 0 && first > 0xFFFFFFFFu - static_cast<std::uint32_t>(count - 1)) {
        error = "not enough addresses after the first address for " + std::to_string(count) + " devices";
        return std::nullopt;
    }
    std::vector<SimDevice> devices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SimDevice& device = devices[static_cast<std::size_t>(i)];
        device.mac = generatedMac(i + 1);
        device.ipAddress = platform::toNetworkOrder(first + static_cast<std::uint32_t>(i));
        device.subnetMask = platform::toNetworkOrder(GeneratedMask);
        device.gateway = 0;
        device.name = "Device " + std::to_string(i + 1);
        // The remainder is taken before the 1 is added, so i = 15 gives 16 and i = 16 starts again
        // at 1.
        device.productCode = i % ProductCodesInTurn + 1;
    }
    return devices;
}

} // namespace quillmere::devsim
