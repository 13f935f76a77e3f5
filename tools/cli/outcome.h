#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quillmere::cli {

// What a command did to one device, for its last line of text or its JSON
// object. The JSON keys (line only for apply) are what scripts read: keep
// them stable.
struct DeviceOutcome {
    int line = 0;        // apply: the plan's line; 0 otherwise
    std::string mac;     // empty when the device was named by its address
    std::string address; // the address the command dealt with
    int exitStatus = 0;
    std::string message;       // for a person; never empty
    std::string deviceMessage; // a refusing device's own words, decoded; empty when it sent none
    std::string result;        // the word for "result" when the exit status alone does not say it ("unchanged")
};

// "ok", "no-reply", "not-sent", "bad-reply", "refused", "not-found",
// "network-failure", "not-answering", "not-confirmed", "output-failed",
// "out-of-memory", "restart-unconfirmed", "unconfirmed": the exit status as
// a word.
std::string resultName(int exitStatus);

// {"mac", "address", "result", "exitStatus", "message", "deviceMessage"}, led by "line" for apply.
nlohmann::ordered_json outcomeJson(const DeviceOutcome& outcome);

// Text mode: a success's message on standard output, a failure's on
// standard error. JSON mode: the object on standard output. Returns the
// outcome's exit status.
int reportOutcome(const DeviceOutcome& outcome, bool json);

} // namespace quillmere::cli
