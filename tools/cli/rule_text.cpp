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

std::string sentenceAsClause(std::string sentence)
{
    if (!sentence.empty() && sentence.back() == '.')
        sentence.pop_back();
    if (!sentence.empty())
        sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
    return sentence;
}

std::string ruleClause(const AddressProblem& problem)
{
    return sentenceAsClause(problem.message);
}

std::string refusalText(const AddressProblem& problem, bool force)
{
    return ruleClause(problem) + (problem.hard() || force ? "" : " (--force sends it anyway)");
}

} // namespace quillmere::cli
