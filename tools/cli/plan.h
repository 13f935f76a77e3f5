#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/device_record.h"

namespace quillmere::cli {

// One line of a batch plan: which device gets which settings (network byte order).
struct PlanLine {
    int line = 0; // in the file, from 1
    MacAddress mac{};
    std::uint32_t ipAddress = 0;
    std::uint32_t subnetMask = 0;
    std::uint32_t gateway = 0;
    std::optional<bool> probe; // the fifth field, yes or no: check the page afterwards; none: as --probe says
};

struct PlanError {
    int line = 0;
    std::size_t column = 0; // from 1
    std::string message;
};

struct Plan {
    std::vector<PlanLine> lines;
    std::vector<PlanError> errors; // every line that does not parse, not just the first
};

// A plan is a short list typed or exported by a person; anything much
// larger is the wrong file, refused before it is read whole.
inline constexpr std::size_t MaxPlanLineLength = 1024;
inline constexpr std::size_t MaxPlanSize = 4 * 1024 * 1024;

// CSV records of MAC,ADDRESS,MASK,GATEWAY[,PROBE], or MAC;ADDRESS;MASK;GATEWAY (the
// separator of the first line counts), quoted or not. Blank lines, lines
// starting with '#' and a header line (first field starting with "mac", in
// any case) are skipped; spaces around fields, Windows line ends and a
// UTF-8 byte-order mark are allowed. Text in UTF-16 is one error, saying so.
Plan parsePlan(std::string_view text);

} // namespace quillmere::cli
