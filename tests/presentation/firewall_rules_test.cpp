// The firewall rules the programs' hint gives are the ones the documents give,
// so that a user meets one piece of advice wherever they look.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "presentation/nothing_found_hint.h"
#ifdef _WIN32
#include "platform/program_path.h"
#endif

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

#ifdef _WIN32
// The rule names the program that runs it; the README for Windows shows it
// for a folder of its own.
std::string asDocumented(std::string rule)
{
    const std::size_t path = rule.find("program=\"") + std::string_view("program=\"").size();
    return rule.replace(path, rule.find('"', path) - path, "C:\\Tools\\Quillmere\\quillmere-cli.exe");
}

const char* const Documents[] = {"docs/windows/README.txt"};
#else
std::string asDocumented(std::string rule)
{
    return rule;
}

const char* const Documents[] = {"README.md", "docs/troubleshooting.md", "docs/man/quillmere.1.in",
                                 "docs/man/quillmere-cli.1.in"};
#endif

TEST(FirewallRules, EveryDocumentGivesTheHintsRules)
{
    for (const char* document : Documents) {
        const std::string text = documentText(document);
        ASSERT_FALSE(text.empty()) << document;
        for (const FirewallRule& rule : firewallRules()) {
            EXPECT_NE(text.find(asDocumented(rule.rule)), std::string::npos) << document << " lacks " << rule.rule;
            if (!rule.where.empty()) {
                const std::string file = rule.where.substr(rule.where.rfind(' ') + 1);
                EXPECT_NE(text.find(file), std::string::npos) << document << " lacks " << file;
            }
        }
    }
}

#ifndef _WIN32

// The narrow form for a fixed reply port, as the pages show it for 23620.
TEST(FirewallRules, TheNarrowFormStandsAsTheHintGivesIt)
{
    for (const char* document : {"docs/troubleshooting.md", "docs/man/quillmere.1.in", "docs/man/quillmere-cli.1.in"}) {
        const std::string text = documentText(document);
        for (const FirewallRule& rule : firewallRules(23620))
            EXPECT_NE(text.find(rule.rule), std::string::npos) << document << " lacks " << rule.rule;
    }
}

#endif

TEST(FirewallRules, TheHintGivesOnlyRulesThatLast)
{
    const std::string hint = nothingFoundHint("choose another.");
    for (const FirewallRule& rule : firewallRules())
        EXPECT_NE(hint.find(rule.rule), std::string::npos) << hint;
    // Runtime-only forms are lost at the next reload or boot.
    EXPECT_EQ(hint.find("nft add rule"), std::string::npos) << hint;
    EXPECT_EQ(hint.find("--add-source-port"), std::string::npos) << hint;
}

#ifdef _WIN32
// Windows has none of the Linux firewalls; its own rule lets in this program
// alone, with its own path and a fixed reply port where one is set.
TEST(FirewallRules, OnWindowsTheRuleIsDefenderFirewallsForThisProgram)
{
    const std::string hint = nothingFoundHint("choose another.");
    for (const char* linuxOnly : {"firewall-cmd", "ufw", "nftables", "As root"})
        EXPECT_EQ(hint.find(linuxOnly), std::string::npos) << linuxOnly << " in " << hint;
    EXPECT_NE(hint.find("as administrator"), std::string::npos) << hint;
    EXPECT_NE(hint.find("profile=any"), std::string::npos) << hint;

    const std::vector<FirewallRule> rules = firewallRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_NE(rules[0].rule.find("program=\"" + platform::programPath() + "\""), std::string::npos) << rules[0].rule;
    EXPECT_NE(platform::programPath().find("firewall_rules_test"), std::string::npos) << platform::programPath();
    EXPECT_NE(firewallRules(23620)[0].rule.find("remoteport=2362 localport=23620 "), std::string::npos);
}
#endif

} // namespace
} // namespace quillmere::test
