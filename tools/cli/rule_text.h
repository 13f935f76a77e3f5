#pragma once

#include <string>
#include <vector>

#include "discovery/address_rules.h"
#include "protocol/device_record.h"

namespace quillmere::cli {

// The problems that stop a send: every hard one, and the soft ones unless forced.
std::vector<AddressProblem> blockingProblems(std::vector<AddressProblem> problems, bool force);

// A rule's sentence as a clause of a command-line message ("the gateway
// 10.0.0.1 is outside ..."), without its full stop.
std::string ruleClause(const AddressProblem& problem);

// ruleClause, and for a soft rule how to send it anyway.
std::string refusalText(const AddressProblem& problem, bool force);

// A sentence as a clause of a command-line message: lower case first, without its full stop.
std::string sentenceAsClause(std::string sentence);

} // namespace quillmere::cli
