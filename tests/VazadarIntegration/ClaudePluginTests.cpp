#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VazadarIntegration/Claude/ClaudePlugin.hpp"
#include "VazadarIntegration/Claude/PluginFileWriter.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

const std::string token = "tok";

std::vector<PluginFile> generate(const HookEndpoint& endpoint, bool keypad, bool away, const std::string& name = "vazadar") {
    return *ClaudePlugin::files(endpoint, token, "1.2.1", keypad, away, name, "/home/a/.local/share/Vazadar");
}

const PluginFile& fileAt(const std::vector<PluginFile>& files, const std::string& path) {
    for (const auto& f : files)
        if (f.path == path) return f;
    static const PluginFile none;
    ADD_FAILURE() << "no " << path;
    return none;
}

}  // namespace

TEST(ClaudePlugin, FileTreeFollowsEndpointKeypadAndAway) {
    struct Case {
        const char* name;
        HookEndpoint endpoint;
        bool keypad, away;
        size_t count;
        std::string requestConfigTail;  // last line of PermissionRequest.rc
        int approveTimeout;             // 0: PermissionRequest runs the plain hook
    };
    const Case cases[] = {
        {"tcp with keypad", HookEndpoint::tcp(47800), true, false, 22, "url = \"http://127.0.0.1:47800/h/tok/PermissionRequest\"\n", 0},
        {"socket without keypad", HookEndpoint::unixSocket("/s"), false, false, 22, "url = \"http://localhost/h/tok/PermissionRequest\"\n", 0},
        {"socket keypad", HookEndpoint::unixSocket("/s"), true, false, 25, "max-time = 25\n", 30},
        {"socket keypad away", HookEndpoint::unixSocket("/s"), true, true, 25, "max-time = 610\n", 620},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto files = generate(c.endpoint, c.keypad, c.away);
        EXPECT_EQ(files.size(), c.count);
        EXPECT_TRUE(fileAt(files, "vazadar/hooks/curl/PermissionRequest.rc").contents.ends_with(c.requestConfigTail));
        for (const auto& f : files) {
            EXPECT_EQ(f.isPrivate, f.path.ends_with(".rc")) << f.path;
            EXPECT_EQ(f.executable, f.path.find("/bin/") != std::string::npos) << f.path;
        }
        auto hooks = nlohmann::json::parse(fileAt(files, "vazadar/hooks/hooks.json").contents)["hooks"];
        ASSERT_EQ(hooks.size(), 18u);
        for (const auto& [event, groups] : hooks.items()) {
            if (event == "PermissionRequest" && c.approveTimeout) continue;
            ASSERT_EQ(groups.size(), 1u);
            const auto& hook = groups[0]["hooks"][0];
            EXPECT_EQ(hook["timeout"], 2);
            EXPECT_EQ(hook.contains("async"), event == "SessionStart") << event;
            EXPECT_EQ(hook["command"], "sh \"${CLAUDE_PLUGIN_ROOT}/bin/vazadar-claude-hook\" " + event);
        }
        if (c.approveTimeout) {
            const auto& groups = hooks["PermissionRequest"];
            ASSERT_EQ(groups.size(), 2u);
            EXPECT_EQ(groups[0]["matcher"], "^(?!AskUserQuestion$)");
            EXPECT_EQ(groups[0]["hooks"][0]["timeout"], c.approveTimeout);
            EXPECT_EQ(groups[1]["matcher"], "AskUserQuestion");
            EXPECT_EQ(groups[1]["hooks"][0]["timeout"], 620);
            EXPECT_TRUE(fileAt(files, "vazadar/hooks/curl/PermissionRequest.question.rc").contents.ends_with("max-time = 610\n"));
        }
    }
}

TEST(ClaudePlugin, VariantNameChangesOnlyTheNames) {
    auto standard = generate(HookEndpoint::unixSocket("/s"), true, false);
    auto enterprise = generate(HookEndpoint::unixSocket("/s"), true, false, "vazadar-enterprise");
    ASSERT_EQ(standard.size(), enterprise.size());
    for (size_t i = 0; i < standard.size(); ++i) {
        std::string renamed = standard[i].contents;
        for (size_t at = 0; (at = renamed.find("\"name\": \"vazadar\"", at)) != std::string::npos;) {
            renamed.replace(at, 17, "\"name\": \"vazadar-enterprise\"");
            at += 17;
        }
        EXPECT_EQ(renamed, enterprise[i].contents) << standard[i].path;
    }
    auto market = nlohmann::json::parse(fileAt(enterprise, ".claude-plugin/marketplace.json").contents);
    EXPECT_EQ(market["plugins"][0]["source"], "./vazadar");
}

TEST(ClaudePlugin, RefusesInvalidInputsAndUnsafeSupportFolders) {
    EXPECT_FALSE(ClaudePlugin::files(HookEndpoint::tcp(0), token, "1", true, false, "vazadar", "/x"));
    EXPECT_FALSE(ClaudePlugin::files(HookEndpoint::tcp(1), "a.b", "1", true, false, "vazadar", "/x"));
    auto refused = ClaudePlugin::files(HookEndpoint::tcp(1), token, "1", true, false, "vazadar", "/home/$USER");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<PluginGeneratorError::InvalidSupportFolder>(refused.error().value));
}

TEST(PluginFileWriter, RewritesOnlyChangedFilesAndNarrowsModes) {
    TempFolder root("vzpw");
    auto files = generate(HookEndpoint::unixSocket("/s"), true, false);
    ASSERT_TRUE(PluginFileWriter::write(files, root.path()));
    const auto rc = root / "vazadar/hooks/curl/Stop.rc";
    const auto script = root / "vazadar/bin/vazadar-claude-hook";
    EXPECT_EQ(permissionsOf(rc), 0600u);
    EXPECT_EQ(permissionsOf(script), 0755u);
    std::filesystem::permissions(rc, std::filesystem::perms(0644));
    const auto before = std::filesystem::last_write_time(script);
    ASSERT_TRUE(PluginFileWriter::write(files, root.path()));
    EXPECT_EQ(permissionsOf(rc), 0600u);
    EXPECT_EQ(std::filesystem::last_write_time(script), before);
    EXPECT_TRUE(PluginFileWriter::upToDate(files, root.path()));

    auto newer = *ClaudePlugin::files(HookEndpoint::unixSocket("/s"), token, "9.9.9", true, false, "vazadar", "/home/a/.local/share/Vazadar");
    EXPECT_TRUE(PluginFileWriter::upToDate(newer, root.path()));
    appendFile(script, "#");
    EXPECT_FALSE(PluginFileWriter::upToDate(files, root.path()));

    writeFile(root / "blocked", "file");
    auto write = PluginFileWriter::write({PluginFile{"blocked/x.rc", "x", false, true}}, root.path());
    ASSERT_FALSE(write);
    EXPECT_TRUE(write.error().starts_with("Could not write " + (root / "blocked/x.rc").string() + ": ")) << write.error();
}
