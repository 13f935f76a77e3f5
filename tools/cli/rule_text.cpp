#include "tools/cli/rule_text.h"

#include <algorithm>
#include <cctype>

#include "protocol/mac_address.h"

namespace quillmere::cli {

std::vector<AddressProblem> blockingProblems(std::vector<AddressProblem> problems, bool force)
{
    if (force)
        std::erase_if(problems, [](const AddressProblem& problem) { return !problem.hard(); });
    return problems;
}

std::string ruleClause(const AddressProblem& problem)
{
    std::string clause = problem.message;
    if (!clause.empty() && clause.back() == '.')
        clause.pop_back();
    if (!clause.empty())
        clause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(clause[0])));
    return clause;
}

std::string refusalText(const AddressProblem& problem, bool force)
{
    return ruleClause(problem) + (problem.hard() || force ? "" : " (--force sends it anyway)");
}

std::string notFoundText(const MacAddress& mac)
{
    return "no device with the MAC address " + macText(mac) + " answered the discovery";
}

} // namespace quillmere::cli
