/*
 * Prepares the environment for a child process: mergedEnvironment builds the texts, and pointers
 * lists addresses inside them without copying, so the texts must stay unchanged until the child
 * has started.
 */
#include "tests/cli/child_environment.h"

extern char** environ;

namespace quillmere::test {

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // The name is the part before the first '='; an entry without one counts as a name in
        // full.
        if (!overrides.contains(text.substr(0, text.find('='))))
            merged.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        merged.push_back(name + "=" + value);
    return merged;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

} // namespace quillmere::test
