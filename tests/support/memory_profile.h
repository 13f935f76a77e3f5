/*
 * Keeps settings in two maps, one for numbers and one for strings, under the key section/entry; a
 * test can fill or inspect them directly.
 */
#pragma once

#include <map>
#include <string>

#include "settings/profile.h"

namespace quillmere::test {

// A settings store in memory, for tests that must not touch the user's file.
class MemoryProfile : public Profile {
public:
    std::map<std::string, unsigned int> ints;
    std::map<std::string, std::string> strings;

    unsigned int readInt(const std::string& section, const std::string& entry, unsigned int fallback) override
    {
        // A missing entry yields the fallback without storing it, and a string written under the
        // same key does not count, as the maps are separate.
        const auto found = ints.find(section + "/" + entry);
        return found == ints.end() ? fallback : found->second;
    }
    void writeInt(const std::string& section, const std::string& entry, unsigned int value) override
    {
        ints[section + "/" + entry] = value;
    }
    std::string readString(const std::string& section, const std::string& entry, const std::string& fallback) override
    {
        const auto found = strings.find(section + "/" + entry);
        return found == strings.end() ? fallback : found->second;
    }
    void writeString(const std::string& section, const std::string& entry, const std::string& value) override
    {
        strings[section + "/" + entry] = value;
    }
};

} // namespace quillmere::test
