// Start-up: command lines and their exit status, the identifier rule, paths, the product
// version and the registration file.
#include <gtest/gtest.h>

#include <filesystem>

#include "VazadarPlatform/Base/ProductVersion.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/vazadar-mcp/MCPProcess.hpp"
#include "vazadar-mcp/StartUp.hpp"

namespace vazadar::mcp {
namespace {

namespace fs = std::filesystem;
using testing::MCPProcess;

TEST(MCPStartUp, CommandLinesAndExitStatus) {
    const std::string id128 = "a" + std::string(127, 'b');
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
    };
    const std::vector<Case> cases{
        {{}, false},
        {{"--registration", "reg_1"}, false},
        {{"--module", "crosstalk"}, false},
        {{"--registration", "reg_1", "--module"}, false},
        {{"--module", "crosstalk", "--registration", "reg_1", "extra"}, false},
        {{"--module", "Crosstalk", "--registration", "reg_1"}, false},
        {{"--module", "memory", "--registration", "reg_1"}, false},
        {{"--module", "spawn", "--registration", "reg_1", "--help"}, false},
        {{"--module", "bogus", "--module", "spawn", "--registration", "r"}, true},
        {{"--module", "spawn", "--module", "bogus", "--registration", "r"}, false},
        {{"--registration", "reg_1", "--module", "shared-memory"}, true},
        {{"--module", "crosstalk", "--registration", id128}, true},
        {{"--module", "crosstalk", "--registration", id128 + "c"}, false},
        {{"--module", "crosstalk", "--registration", ""}, false},
        {{"--module", "crosstalk", "--registration", "-reg"}, false},
        {{"--module", "crosstalk", "--registration", ".reg"}, false},
        {{"--module", "crosstalk", "--registration", "reg/1"}, false},
        {{"--module", "crosstalk", "--registration", "reg 1"}, false},
        {{"--module", "crosstalk", "--registration", "r\xC3\xA9g"}, false},
        {{"--module", "crosstalk", "--registration", "9.a_b-c"}, true},
        {{"--module", "crosstalk", "--registration", "bad", "--registration", "ok"}, true},
    };
    testing::TempFolder home{"vzmcp-home"};
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += "[" + a + "] ";
        EXPECT_EQ(StartUp::parseCommandLine(c.arguments).has_value(), c.accepted) << shown;
        MCPProcess program(home.path(), c.arguments);
        ASSERT_TRUE(program.started());
        program.closeInput();
        EXPECT_EQ(program.exitStatus(), c.accepted ? 0 : 64) << shown;
        EXPECT_EQ(program.standardError(), c.accepted ? "" : std::string(StartUp::usageLine) + "\n") << shown;
        EXPECT_EQ(program.readRest(), "") << shown;
    }
    EXPECT_EQ(StartUp::parseCommandLine({"--module", "shared-memory", "--registration", "r"}),
              (StartUp::CommandLine{Module::sharedMemory, "r"}));
}

TEST(MCPStartUp, PathsFollowHome) {
    testing::ScopedEnvironment environment;
    environment.set("HOME", "/home/someone/");
    const std::string services = StartUp::servicesFolder(StartUp::homeFolder());
    EXPECT_EQ(StartUp::socketPath(services), "/home/someone//.local/share/Vazadar/services/vazadar.sock");
    EXPECT_EQ(StartUp::secretPath(services, "reg_a.b"), "/home/someone//.local/share/Vazadar/services/registrations/reg_a.b.json");
    environment.set("HOME", "");
    EXPECT_FALSE(StartUp::homeFolder().empty());
    environment.set("HOME", "/bad\xFF");
    EXPECT_NE(StartUp::homeFolder(), "/bad\xFF");
}

TEST(MCPStartUp, ProductVersionComesFromTheInstallLayout) {
    testing::TempFolder temp{"vzmcp-layout"};
    const fs::path helpers = temp.path() / "p" / "libexec" / "vazadar";
    fs::create_directories(helpers);
    fs::create_directories(temp.path() / "p" / "bin");
    fs::copy_file(testing::mcpProgram(), helpers / "vazadar-mcp");
    // Without bin/vazadar the layout is not an install.
    EXPECT_EQ(StartUp::productVersion((helpers / "vazadar-mcp").string()), "0.2.12");
    testing::writeFile(temp.path() / "p" / "bin" / "vazadar", "");
    EXPECT_EQ(StartUp::productVersion((helpers / "vazadar-mcp").string()), std::string(kProductVersion));
    // A link into the install resolves to it; a copy elsewhere and a missing path do not.
    fs::create_symlink(helpers / "vazadar-mcp", temp.path() / "link");
    EXPECT_EQ(StartUp::productVersion((temp.path() / "link").string()), std::string(kProductVersion));
    fs::copy_file(testing::mcpProgram(), temp.path() / "p" / "vazadar-mcp");
    EXPECT_EQ(StartUp::productVersion((temp.path() / "p" / "vazadar-mcp").string()), "0.2.12");
    EXPECT_EQ(StartUp::productVersion("vazadar-mcp-nowhere"), "0.2.12");
}

TEST(MCPStartUp, RegistrationFiles) {
    const std::string secret256(256, 's');
    struct Case {
        std::string text;
        std::optional<std::string> secret;
    };
    const std::vector<Case> cases{
        {R"({"id":"reg_1","secret":"k","modules":["crosstalk"],"revoked":false})", "k"},
        {"\n  {\"extra\":{\"a\":[1]},\"secret\":\"abc\",\"id\":\"reg_1\"}\n\r\t ", "abc"},
        {R"({"id":"reg_1","secret":")" + secret256 + R"("})", secret256},
        {R"({"id":"reg_1","secret":"old","secret":"new"})", "new"},
        {R"({"id":"reg_1","secret":"k","revoked":true})", std::nullopt},
        {R"({"id":"reg_1","secret":"k","revoked":"true"})", "k"},
        {R"({"id":"reg_2","secret":"k"})", std::nullopt},
        {R"({"id":"reg\u005f1","secret":"k"})", std::nullopt},
        {R"({"id":"reg_1","secret":")" + secret256 + R"(s"})", std::nullopt},
        {R"({"id":"reg_1","secret":"a b"})", std::nullopt},
        {R"({"id":"reg_1","secret":"a\"b"})", std::nullopt},
        {R"({"id":"reg_1","secret":""})", std::nullopt},
        {R"({"id":"reg_1","secret":7})", std::nullopt},
        {R"({"id":"reg_1"})", std::nullopt},
        {R"({"secret":"k"})", std::nullopt},
        {R"({"id":"reg_1","secret":"k",})", std::nullopt},
        {R"({"id":"reg_1","secret":"k"} x)", std::nullopt},
        {R"(["reg_1","k"])", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StartUp::registrationSecret(c.text, "reg_1"), c.secret) << c.text;
}

TEST(MCPStartUp, TheRegistrationFileIsReadBoundedAndNotThroughALink) {
    testing::TempFolder temp{"vzmcp-file"};
    const fs::path file = temp.path() / "reg_1.json";
    std::string text = R"({"id":"reg_1","secret":"k"})";
    text += std::string(4096 - text.size(), ' ');
    testing::writeFile(file, text);
    EXPECT_EQ(StartUp::readLimitedFile(file.string(), 4096), text);
    testing::writeFile(file, text + " ");
    EXPECT_FALSE(StartUp::readLimitedFile(file.string(), 4096));
    testing::writeFile(temp.path() / "target.json", R"({"id":"reg_1","secret":"k"})");
    fs::create_symlink(temp.path() / "target.json", temp.path() / "link.json");
    EXPECT_FALSE(StartUp::readLimitedFile((temp.path() / "link.json").string(), 4096));
    EXPECT_FALSE(StartUp::readLimitedFile((temp.path() / "missing.json").string(), 4096));
}

}  // namespace
}  // namespace vazadar::mcp
