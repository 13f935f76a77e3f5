// The firewall rules the programs' hint gives are the ones the documents give,
// so that a user meets one piece of advice wherever they look.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "presentation/nothing_found_hint.h"

namespace quillmere::test {
namespace {

// A manual page's text as it reads, without roff's escaped hyphens.
std::string documentText(const std::string& relativePath)
{
    std::ifstream file(std::string(QUILLMERE_SOURCE_DIR) + "/" + relativePath);
    std::ostringstream text;
    text << file.rdbuf();
    std::string plain = text.str();
    for (std::size_t at = 0; (at = plain.find("\\-", at)) != std::string::npos;)
        plain.erase(at, 1);
    return plain;
}

TEST(FirewallRules, EveryDocumentGivesTheHintsRules)
{
    for (const char* document :
         {"README.md", "docs/troubleshooting.md", "docs/man/quillmere.1.in", "docs/man/quillmere-cli.1.in"}) {
        const std::string text = documentText(document);
        ASSERT_FALSE(text.empty()) << document;
        for (const FirewallRule& rule : firewallRules()) {
            EXPECT_NE(text.find(rule.rule), std::string::npos) << document << " lacks " << rule.rule;
            if (!rule.where.empty()) {
                const std::string file = rule.where.substr(rule.where.rfind(' ') + 1);
                EXPECT_NE(text.find(file), std::string::npos) << document << " lacks " << file;
            }
        }
    }
}

// The narrow form for a fixed reply port, as the pages show it for 23620.
TEST(FirewallRules, TheNarrowFormStandsAsTheHintGivesIt)
{
    for (const char* document : {"docs/troubleshooting.md", "docs/man/quillmere.1.in", "docs/man/quillmere-cli.1.in"}) {
        const std::string text = documentText(document);
        for (const FirewallRule& rule : firewallRules(23620))
            EXPECT_NE(text.find(rule.rule), std::string::npos) << document << " lacks " << rule.rule;
    }
}

TEST(FirewallRules, TheHintGivesOnlyRulesThatLast)
{
    const std::string hint = nothingFoundHint("choose another.");
    for (const FirewallRule& rule : firewallRules())
        EXPECT_NE(hint.find(rule.rule), std::string::npos) << hint;
    // Runtime-only forms are lost at the next reload or boot.
    EXPECT_EQ(hint.find("nft add rule"), std::string::npos) << hint;
    EXPECT_EQ(hint.find("--add-source-port"), std::string::npos) << hint;
}

} // namespace
} // namespace quillmere::test
