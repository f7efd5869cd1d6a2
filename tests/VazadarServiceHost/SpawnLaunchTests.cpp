#include "VazadarServiceHost/Spawn/SpawnLaunch.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;

JSONValue parse(const std::string& text) {
    auto value = JSONValue::decode(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : JSONValue();
}

const std::string requiredMembers =
    R"("run_id":"r1","attempt_id":"a1","provider":"codex","template":"implement","tier":"certified",)"
    R"("workspace_base":"/repo","objective":"Fix it","run_home":"/runs/a1/home","config_dir":"/runs/a1/home/.codex",)"
    R"("credential":"secret")";

std::optional<SpawnLaunch> launchWith(const std::string& extra) {
    return SpawnLaunch::decode(parse("{" + requiredMembers + (extra.empty() ? "" : "," + extra) + "}"));
}

TEST(SpawnLaunch, DecodesRequiredAndOptionalMembers) {
    auto launch = launchWith(R"("env":[["A","1"],["B"],["C","2","3"]])");
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->env, (std::vector<std::pair<std::string, std::string>>{{"A", "1"}}));
    EXPECT_EQ(launch->model, "default");
    EXPECT_EQ(launch->timeLimitSec, 1800);
    EXPECT_TRUE(launch->deliverables.empty());
    EXPECT_EQ(launch->dispatchAction, std::nullopt);
    EXPECT_EQ(launch->credential, "secret");
    EXPECT_EQ(launch->templateName, "implement");

    EXPECT_EQ(launchWith(R"("env":[],"time_limit_sec":90.9)")->timeLimitSec, 90);
    EXPECT_EQ(launchWith(R"("env":[],"time_limit_sec":"90")")->timeLimitSec, 1800);
    EXPECT_EQ(launchWith(R"("env":[],"model":"o3","deliverables":["a.md","b.md"],"network_destinations":["api.example"])")->model, "o3");
    EXPECT_EQ(launchWith(R"("env":[],"deliverables":["a.md",3])")->deliverables, std::vector<std::string>{});

    const std::string action = R"({"action_id":"x","run_id":"r1","attempt_id":"a1","operation":"start","policy_epoch":"e","authorization_binding":"b")";
    EXPECT_EQ(launchWith(R"("env":[],"dispatch_action":)" + action + "}")->dispatchAction,
              (SpawnDispatchAction{"x", "r1", "a1", "start", "e", "b"}));
    auto seventh = launchWith(R"("env":[],"dispatch_action":)" + action + R"(,"extra":"y"})");
    ASSERT_TRUE(seventh);
    EXPECT_EQ(seventh->dispatchAction, std::nullopt);
    std::string upper = action;
    upper.replace(upper.find("start"), 5, "Abort");
    EXPECT_EQ(launchWith(R"("env":[],"dispatch_action":)" + upper + "}")->dispatchAction, std::nullopt);

    // Refused: no env, env of another shape, a required member missing or of another type.
    EXPECT_FALSE(launchWith(""));
    EXPECT_FALSE(launchWith(R"("env":{"A":"1"})"));
    EXPECT_FALSE(launchWith(R"("env":[["A",1]])"));
    EXPECT_FALSE(SpawnLaunch::decode(parse(R"({"run_id":"r1","env":[]})")));
    EXPECT_FALSE(SpawnLaunch::decode(parse(R"([1])")));
    std::string numeric = "{" + requiredMembers + R"(,"env":[]})";
    numeric.replace(numeric.find(R"("tier":"certified")"), 18, R"("tier":1)");
    EXPECT_FALSE(SpawnLaunch::decode(parse(numeric)));
    // Empty texts are present texts.
    std::string empty = "{" + requiredMembers + R"(,"env":[]})";
    empty.replace(empty.find(R"("objective":"Fix it")"), 20, R"("objective":"")");
    EXPECT_TRUE(SpawnLaunch::decode(parse(empty)));
}

TEST(SpawnLauncher, ArgumentsPerProviderAndModel) {
    SpawnLaunch launch;
    launch.objective = "Fix it";
    launch.provider = "claude-code";
    EXPECT_EQ(SpawnLauncher::arguments(launch),
              (std::vector<std::string>{"-p", "Fix it", "--setting-sources", "user", "--strict-mcp-config", "--mcp-config",
                                        "{\"mcpServers\":{}}", "--dangerously-skip-permissions"}));
    launch.model = "opus";
    launch.deliverables = {"a.md", "b.md"};
    const auto claude = SpawnLauncher::arguments(launch);
    ASSERT_EQ(claude.size(), 10u);
    EXPECT_EQ(claude[1], "Fix it\n\nDeliverables: a.md, b.md");
    EXPECT_EQ(claude[8], "--model");
    EXPECT_EQ(claude[9], "opus");

    launch.provider = "codex";
    launch.model = "o3";
    launch.deliverables.clear();
    EXPECT_EQ(SpawnLauncher::arguments(launch),
              (std::vector<std::string>{"exec", "--skip-git-repo-check", "--dangerously-bypass-approvals-and-sandbox", "-m", "o3", "Fix it"}));
    launch.model = "default";
    EXPECT_EQ(SpawnLauncher::arguments(launch).size(), 4u);
    launch.provider = "gemini";
    EXPECT_TRUE(SpawnLauncher::arguments(launch).empty());
}

TEST(SpawnLauncher, ClassifiesHowARunEnded) {
    struct Case {
        std::string provider;
        int32_t status;
        std::string output;
        SpawnRunOutcome expected;
    };
    const std::vector<Case> cases{
        {"claude-code", 0, "401 Unauthorized", {"succeeded", std::nullopt, "Claude Code finished (exit 0)."}},
        {"codex", 1, "Rate limit reached", {"failed", "provider_usage_limit", "Codex exited with code 1: the provider account reached its usage limit."}},
        {"claude-code", -15, "", {"failed", "process_signalled:15", "Claude Code was stopped by signal 15."}},
        {"codex", 2, "", {"failed", "process_exited:2", "Codex exited with code 2."}},
        {"codex", 1, "Error: Not logged in; usage limit",
         {"failed", "provider_login_expired", "Codex exited with code 1: its login is expired or invalid. Sign in again in a terminal (codex login)."}},
        {"claude-code", -9, "please run /login",
         {"failed", "provider_login_expired",
          "Claude Code exited with code -9: its login is expired or invalid. Sign in again in a terminal (claude, then /login)."}},
        {"other", -9, "USAGE LIMIT", {"failed", "provider_usage_limit", "Claude Code exited with code -9: the provider account reached its usage limit."}},
    };
    for (const Case& c : cases) EXPECT_EQ(SpawnLauncher::classify(c.provider, c.status, c.output), c.expected) << c.status << c.output;
}

TEST(SpawnLauncher, ReleaseVersionsAndDiscovery) {
    for (const char* good : {"2.1.3", "0.177.3", "\xD9\xA1.2.3"}) EXPECT_TRUE(SpawnLauncher::isReleaseVersion(good)) << good;
    for (const char* bad : {"2.1", "2.1.3-beta", "2..3", "v2.1.3", "2.1.3.4", "", "claude"})
        EXPECT_FALSE(SpawnLauncher::isReleaseVersion(bad)) << bad;

    TempFolder home{"vzdisc"};
    EXPECT_TRUE(SpawnLauncher::discoverProviders(home.string()).empty());
    // Claude Code: the launcher links to a versioned binary.
    const fs::path claude = home / ".local" / "share" / "claude" / "versions" / "2.1.3";
    writeFile(claude, "#!/bin/sh\n", fs::perms::owner_all);
    fs::create_directories(home / ".local" / "bin");
    fs::create_symlink(claude, home / ".local" / "bin" / "claude");
    // Codex: the launcher links into its npm package, the binary sits in the platform package.
    const SpawnLauncher::CodexBinaryLayout layout{"@openai/codex-linux-x64", "x86_64-unknown-linux-musl"};
    const fs::path package = home / "npm" / "lib" / "node_modules" / "@openai" / "codex";
    writeFile(package / "bin" / "codex.js", "#!/usr/bin/env node\n", fs::perms::owner_all);
    writeFile(package / "package.json", R"({"name":"@openai/codex","version":"0.177.3"})");
    const fs::path binary = layout.binaryPath(package.string());
    writeFile(binary, "#!/bin/sh\n", fs::perms::owner_all);
    fs::create_symlink(package / "bin" / "codex.js", home / ".local" / "bin" / "codex");

    const auto found = SpawnLauncher::discoverProviders(home.string(), layout);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (ProviderInstall{"claude-code", "2.1.3", claude.string(), claude.string()}));
    EXPECT_EQ(found[1], (ProviderInstall{"codex", "0.177.3", binary.string(), fs::path(binary).parent_path().parent_path().string()}));
    EXPECT_EQ(SpawnLauncher::codexBinaryLayout().has_value(), true);

    // A pre-release package and a launcher linked to a file that is no version drop their entries.
    writeFile(package / "package.json", R"({"version":"0.5.0-alpha.1"})");
    fs::remove(home / ".local" / "bin" / "claude");
    writeFile(home / ".local" / "share" / "claude" / "claude", "#!/bin/sh\n", fs::perms::owner_all);
    fs::create_symlink(home / ".local" / "share" / "claude" / "claude", home / ".local" / "bin" / "claude");
    EXPECT_TRUE(SpawnLauncher::discoverProviders(home.string(), layout).empty());
}

}  // namespace
}  // namespace vazadar
