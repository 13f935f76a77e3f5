#pragma once

#include <string>
#include <vector>

#include "discovery/address_rules.h"
#include "presentation/change_steps.h"
#include "protocol/device_record.h"

namespace quillmere::cli {

// The problems that stop a send: every hard one, and the soft ones unless forced.
std::vector<AddressProblem> blockingProblems(std::vector<AddressProblem> problems, bool force);

// ruleClause, and for a soft rule how to send it anyway.
std::string refusalText(const AddressProblem& problem, bool force);

} // namespace quillmere::cli
