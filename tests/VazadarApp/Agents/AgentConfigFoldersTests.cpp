#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Agents/AgentConfigFolders.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;

TEST(AgentConfigFolders, FoldersShowTheHomeAsTildeAndTrimClaudesTrailingSlashesOnly) {
    TempHome home;
    const auto h = AppPaths::home().string();
    using E = AgentConfigFolders::Environment;
    EXPECT_EQ(AgentConfigFolders::claudeConfigDirectoryDisplay({{"CLAUDE_CONFIG_DIR", h + "/claude///"}}), "~/claude");
    EXPECT_EQ(AgentConfigFolders::claudeConfigDirectoryDisplay({{"CLAUDE_CONFIG_DIR", "/"}}), "/");
    EXPECT_EQ(AgentConfigFolders::claudeConfigDirectoryDisplay({{"CLAUDE_CONFIG_DIR", ""}}), "~/.claude");
    EXPECT_EQ(AgentConfigFolders::claudeConfigDirectoryDisplay(E{}), "~/.claude");
    EXPECT_EQ(AgentConfigFolders::codexHomeDisplay({{"CODEX_HOME", h + "/cx/"}}), "~/cx/");
    EXPECT_EQ(AgentConfigFolders::codexHomeDisplay(E{}), "~/.codex");
    EXPECT_EQ(AgentConfigFolders::zcodeStorageDisplay({{"ZCODE_STORAGE_DIR", "/srv/z"}}), "/srv/z");
    EXPECT_EQ(AgentConfigFolders::zcodeStorageDisplay(E{}), "~/.zcode");
    // The application's folder under the temporary home's data folder, shown from "~".
    EXPECT_EQ(AgentConfigFolders::supportFolderDisplay(),
              "~/" + fs::relative(AppPaths::applicationSupport(), AppPaths::home()).string());
}

TEST(AgentConfigFolders, IntegrationDetailListsTheFilesEachIntegrationWrites) {
    const std::string dot = "  \u00B7  ", s = "~/.local/share/Vazadar";
    const AgentConfigFolders::Environment env{{"CODEX_HOME", "/opt/codex/"}};
    using L = std::vector<std::string>;
    EXPECT_EQ(AgentConfigFolders::integrationDetail(AgentKind::claudeCode, s, "vazadar", env),
              (L{"~/.claude/settings.json" + dot + "enables vazadar@vazadar", s + "/claude-plugin/"}));
    EXPECT_EQ(AgentConfigFolders::integrationDetail(AgentKind::codex, s, "vazadar", env),
              (L{"/opt/codex//hooks.json" + dot + "12 hook groups, backup .vazadar-bak", s + "/bin/vazadar-codex-hook",
                 s + "/codex-hooks/*.curl", "config.toml is never written"}));
    EXPECT_EQ(AgentConfigFolders::integrationDetail(AgentKind::antigravity, s, "vazadar", env),
              (L{"~/.gemini/config/hooks.json" + dot + "5 observational hooks", s + "/bin/vazadar-antigravity-hook",
                 s + "/antigravity-hooks/*.curl"}));
    EXPECT_EQ(AgentConfigFolders::integrationDetail(AgentKind::kimiCode, s, "vazadar", env),
              (L{"~/.kimi-code/config.toml" + dot + "12 observational hooks", s + "/bin/vazadar-kimi-hook",
                 s + "/kimi-hooks/*.curl"}));
    EXPECT_TRUE(AgentConfigFolders::integrationDetail(AgentKind::zcode, s, "vazadar", env).empty());
    EXPECT_TRUE(AgentConfigFolders::integrationDetail(AgentKind("dev.example.bot"), s, "vazadar", env).empty());
}
