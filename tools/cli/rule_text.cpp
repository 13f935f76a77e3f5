/*
 * Picks the address problems that stop a send and words the refusal.
 */
#include "tools/cli/rule_text.h"

#include <algorithm>

namespace quillmere::cli {

std::vector<AddressProblem> blockingProblems(std::vector<AddressProblem> problems, bool force)
{
    if (force)
        std::erase_if(problems, [](const AddressProblem& problem) { return !problem.hard(); });
    return problems;
}

std::string refusalText(const AddressProblem& problem, bool force)
{
    // A hard problem gets no hint, since --force would not send it either.
    return ruleClause(problem) + (problem.hard() || force ? "" : " (--force sends it anyway)");
}

} // namespace quillmere::cli
