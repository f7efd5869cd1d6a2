#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VazadarIntegration/Claude/ClaudeCodeCLI.hpp"
#include "VazadarIntegration/Claude/SettingsFileEditor.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

// 2026-01-02 03:04:05 UTC
const Date moment = Date::fromUnix(1767323045);

}  // namespace

TEST(SettingsFileEditor, AddsTheMarketplaceWithABackupOfTheOldFile) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nothing: no file
        bool backedUp;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, false},
        {"whitespace only", " \n", true},
        {"other settings", R"({"model": "opus", "enabledPlugins": {"x@y": false}, "extraKnownMarketplaces": 3})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root("vzse");
        const fs::path settings = root / "cfg/settings.json";
        if (c.before) writeFile(settings, *c.before, fs::perms(0600));
        SettingsFileEditor editor(settings, [] { return moment; });
        auto backup = editor.edit(SettingsFileEditor::addMarketplace("vazadar", "/p/claude-plugin", "vazadar@vazadar"));
        ASSERT_TRUE(backup);
        EXPECT_EQ(backup->has_value(), c.backedUp);
        if (c.backedUp) {
            EXPECT_EQ(**backup, root / "cfg/settings.json.vazadar-backup-20260102-030405");
            EXPECT_EQ(readFile(**backup), *c.before);
            EXPECT_EQ(permissionsOf(settings), 0600u);
        }
        const std::string text = readFile(settings);
        EXPECT_TRUE(text.ends_with("}\n"));
        EXPECT_NE(text.find("\"/p/claude-plugin\""), std::string::npos) << "slashes unescaped";
        EXPECT_EQ(editor.marketplacePath("vazadar"), "/p/claude-plugin");
        EXPECT_TRUE(editor.isPluginEnabled("vazadar@vazadar"));
        if (c.before && c.before->find("opus") != std::string::npos) {
            auto value = nlohmann::json::parse(text);
            EXPECT_EQ(value["model"], "opus");
            EXPECT_EQ(value["enabledPlugins"]["x@y"], false);
        }
    }
}

TEST(SettingsFileEditor, RefusesWhatItCannotEditAndLeavesItUnchanged) {
    TempFolder root("vzse");
    const fs::path settings = root / "settings.json";
    SettingsFileEditor editor(settings, [] { return moment; });
    struct Case {
        std::string text;
        std::string prefix;
    };
    for (const Case& c : {Case{"[1]", "Claude Code settings.json is not a JSON object; left unchanged"},
                          Case{"{oops", "Could not read Claude Code settings.json: "}}) {
        writeFile(settings, c.text);
        auto edited = editor.edit(SettingsFileEditor::addMarketplace("vazadar", "/p", "vazadar@vazadar"));
        ASSERT_FALSE(edited);
        EXPECT_TRUE(edited.error().description().starts_with(c.prefix)) << edited.error().description();
        EXPECT_EQ(readFile(settings), c.text);
        EXPECT_FALSE(editor.isPluginEnabled("vazadar@vazadar"));
        EXPECT_FALSE(editor.marketplacePath("vazadar"));
    }
}

TEST(SettingsFileEditor, RemovesRepointsAndFollowsLinks) {
    TempFolder root("vzse");
    writeFile(root / "real/settings.json", "{}");
    fs::create_symlink(root / "real/settings.json", root / "settings.json");
    SettingsFileEditor editor(root / "settings.json", [] { return moment; });
    EXPECT_EQ(*editor.removeMarketplace("vazadar", "vazadar@vazadar"), std::nullopt);
    EXPECT_FALSE(fs::exists(root / "real/settings.json.vazadar-backup-20260102-030405"));
    ASSERT_TRUE(editor.edit(SettingsFileEditor::addMarketplace("vazadar", "/a", "vazadar@vazadar")));
    EXPECT_TRUE(fs::is_symlink(root / "settings.json"));
    EXPECT_TRUE(fs::exists(root / "real/settings.json.vazadar-backup-20260102-030405"));
    EXPECT_EQ(*editor.repointMarketplace("vazadar", "/a"), std::nullopt);
    EXPECT_EQ(*editor.repointMarketplace("other", "/b"), std::nullopt);
    ASSERT_TRUE(*editor.repointMarketplace("vazadar", "/b"));
    EXPECT_EQ(editor.marketplacePath("vazadar"), "/b");
    ASSERT_TRUE(*editor.removeMarketplace("vazadar", "vazadar@vazadar"));
    auto value = nlohmann::json::parse(readFile(root / "real/settings.json"));
    EXPECT_EQ(value, nlohmann::json({{"enabledPlugins", nlohmann::json::object()}, {"extraKnownMarketplaces", nlohmann::json::object()}}));
}

TEST(ClaudeCodeCLI, ReadsTheCommandLinesVersion) {
    TempFolder root("vzcv");
    struct Case {
        std::string script;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"echo '2.0.14 (Claude Code)'", "2.0.14"},
        {"echo 'not a version'", std::nullopt},
        {"echo 2.0.14; exit 1", std::nullopt},
    };
    for (const auto& c : cases) {
        writeFile(root / "claude", "#!/bin/sh\n" + c.script + "\n", fs::perms(0755));
        EXPECT_EQ(ClaudeCodeCLI::version(root / "claude"), c.version) << c.script;
    }
    EXPECT_EQ(ClaudeCodeCLI::version(root / "missing"), std::nullopt);
}
