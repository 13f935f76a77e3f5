// The Windows window's dialog templates carry the same texts as the Qt
// window: every shared text a template shows must stand in the resource
// script exactly, as the resource compiler reads a quoted string.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "presentation/window_texts.h"

namespace quillmere {
namespace {

std::string fileText(const char* path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text as it stands between quotes in a resource script.
std::string quoted(std::string_view text)
{
    std::string written = "\"";
    for (char c : text) {
        if (c == '\n')
            written += "\\n";
        else if (c == '"')
            written += "\"\"";
        else
            written += c;
    }
    return written + "\"";
}

TEST(ResourceTexts, TemplatesShowTheSharedTexts)
{
    const std::string script = fileText(QUILLMERE_RESOURCE_SCRIPT);
    ASSERT_FALSE(script.empty()) << QUILLMERE_RESOURCE_SCRIPT;
    const char* shown[] = {
        texts::Introduction,
        texts::ConfigureButton,
        texts::RefreshButton,
        texts::HelpButton,
        texts::SetIpButton,
        texts::MacLabel,
        texts::NetworkSettings,
        texts::IpLabel,
        texts::MaskLabel,
        texts::GatewayLabel,
        texts::Ok,
        texts::Cancel,
        texts::ProductLabel,
        texts::SetIpIntroduction,
        texts::PasswordCaption,
        texts::PasswordPrompt,
        texts::AdapterCaption,
        texts::AdapterIntroduction,
        texts::QuietWaitCaption,
        texts::QuietWaitPrompt,
        texts::MillisecondsSuffix,
        texts::AssignAddressesCaption,
        texts::StartAddressLabel,
        texts::SaveRecordAs,
    };
    for (const char* text : shown)
        EXPECT_NE(script.find(quoted(text)), std::string::npos) << "not in the resource script: " << quoted(text);
}

TEST(ResourceTexts, VersionResourceNamesTheProductAndItsOwner)
{
    const std::string version = fileText(QUILLMERE_VERSION_RESOURCE);
    EXPECT_NE(version.find("\"ProductName\", " + quoted(texts::ProductName)), std::string::npos);
    EXPECT_NE(version.find("\"LegalCopyright\", " + quoted(texts::Copyright)), std::string::npos);
}

} // namespace
} // namespace quillmere
