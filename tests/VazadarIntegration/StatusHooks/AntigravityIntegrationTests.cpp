#include <gtest/gtest.h>

#include <unistd.h>

#include "VazadarIntegration/Antigravity/AntigravityIntegration.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"
#include "tests/VazadarIntegration/HookScriptRun.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

class AntigravityIntegrationTest : public ::testing::Test {
protected:
    AntigravityIntegration::Environment environment(const std::string& support = "support") {
        AntigravityIntegration::Environment env;
        env.home = root / "home";
        env.supportDirectory = root / support;
        env.locateApp = [this]() -> std::optional<fs::path> {
            if (!found) return std::nullopt;
            return fs::path("/opt/antigravity/antigravity");
        };
        env.expectedHook = [this] { return expected; };
        return env;
    }
    fs::path config() const { return root / "home/.gemini/config/hooks.json"; }
    fs::path support(const std::string& name) const { return root / "support" / name; }
    std::expected<IntegrationStatus, IntegrationFailure> install() { return integration.install(endpoint, kToken); }
    std::string ownEntryText(const std::string& extra = "") const {
        return ZCodeConfig::rendered(integration.statusEntry()).insert(1, extra);
    }

    TempFolder root{"vzag"};
    bool found = true;
    std::optional<std::pair<HookEndpoint, std::string>> expected;
    HookEndpoint endpoint = HookEndpoint::unixSocket("/run/v/h.sock");
    AntigravityIntegration integration{environment()};
    const IntegrationStatus installed = IntegrationStatus::installed("1.0.0");
    const IntegrationStatus outdated = IntegrationStatus::outdated("Antigravity status hooks need reinstalling");
};

}  // namespace

TEST_F(AntigravityIntegrationTest, MissingFolderInstallAndRemoval) {
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    EXPECT_EQ(install(), installed);
    EXPECT_EQ(permissionsOf(root / "home/.gemini/config"), 0700u);
    EXPECT_EQ(permissionsOf(config()), 0600u);
    EXPECT_EQ(readFile(support("antigravity-hooks/original-hooks.json")), "{}");
    const std::string written = readFile(config());
    const std::string script = (root / "support/bin/vazadar-antigravity-hook").string();
    EXPECT_TRUE(written.ends_with("  }\n}\n"));
    EXPECT_TRUE(written.starts_with("{\n  \"vazadar-status\": {\n    \"PreInvocation\": [\n      {\n        \"type\": \"command\",\n"
                       "        \"command\": \"'" + script + "' PreInvocation\",\n        \"timeout\": 3\n      }\n    ],\n"))
        << written;
    EXPECT_EQ(integration.status(), installed);
    ASSERT_TRUE(integration.uninstall());
    EXPECT_EQ(readFile(config()), "{}");
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    EXPECT_FALSE(fs::exists(support("antigravity-hooks/Stop.curl")));
}

TEST_F(AntigravityIntegrationTest, ForeignEntriesKeepTheirTextAndRemovalRestoresTheBytes) {
    const std::string before = "{\"mine\" :{\"Stop\":[{\"type\":\"command\",\"command\":\"x\",\"timeout\":1.50}]},\n"
                               "\"mine\": 2, \"k\\u0065y\": null}\n";
    writeFile(config(), before);
    EXPECT_EQ(install(), installed);
    const std::string written = readFile(config());
    EXPECT_TRUE(written.starts_with("{\n  \"mine\": {\n    \"Stop\": [\n"));
    EXPECT_NE(written.find("\"timeout\": 1.50"), std::string::npos);
    EXPECT_NE(written.find("\"mine\": 2,\n  \"k\\u0065y\": null,\n  \"vazadar-status\": {"), std::string::npos);
    EXPECT_TRUE(written.ends_with("}\n"));
    EXPECT_EQ(readFile(support("antigravity-hooks/last-hooks.json")), before);
    EXPECT_EQ(install(), installed);
    ASSERT_TRUE(integration.uninstall());
    EXPECT_EQ(readFile(config()), before);

    EXPECT_EQ(install(), installed);
    std::string edited = readFile(config());
    edited.insert(1, "\n  \"added\": true,");
    writeFile(config(), edited);
    ASSERT_TRUE(integration.uninstall());
    EXPECT_EQ(readFile(config()), "{\n  \"added\": true,\n  \"mine\": {\n    \"Stop\": [\n      {\n        \"type\": \"command\",\n"
                                  "        \"command\": \"x\",\n        \"timeout\": 1.50\n      }\n    ]\n  },\n  \"mine\": 2,\n"
                                  "  \"k\\u0065y\": null\n}\n");
}

TEST_F(AntigravityIntegrationTest, OwnSiblingAndEditedEntries) {
    const std::string editedStatus = "Antigravity\u2019s vazadar-status hook was edited; reinstall was not attempted";
    const std::string installRefusal = "Antigravity already has a different vazadar-status hook; the file was left unchanged";
    const std::string uninstallRefusal = "Antigravity's vazadar-status hook was edited; the file was left unchanged";
    std::string timeoutChanged = ownEntryText();
    timeoutChanged.replace(timeoutChanged.find("\"timeout\": 3"), 12, "\"timeout\": 4");
    struct Case {
        const char* name;
        std::string document;
        IntegrationStatus status;  // before installing, support files current
        std::string refusal;       // empty: install and uninstall go through
    };
    const Case cases[] = {
        {"disabled", "{\"vazadar-status\": " + ownEntryText("\"enabled\": false,") + "}", IntegrationStatus::notInstalled(), ""},
        {"enabled true, reordered", "{\"vazadar-status\": " + ownEntryText("\"enabled\": true,") + "}", installed, ""},
        {"enabled as a string", "{\"vazadar-status\": " + ownEntryText("\"enabled\": \"false\",") + "}",
         IntegrationStatus::error(editedStatus), installRefusal},
        {"timeout changed", "{\"vazadar-status\": " + timeoutChanged + "}", IntegrationStatus::error(editedStatus), installRefusal},
        {"fifth event", "{\"vazadar-status\": " + ownEntryText("\"Extra\": [],") + "}", IntegrationStatus::error(editedStatus),
         installRefusal},
        {"sibling enabled", "{\"vazadar-enterprise-status\": " + ownEntryText() + "}", outdated, ""},
        {"sibling disabled", "{\"vazadar-enterprise-status\": " + ownEntryText("\"enabled\": false,") + "}",
         IntegrationStatus::notInstalled(), ""},
        {"top-level array", "[]", IntegrationStatus::notInstalled(), "Antigravity hooks.json is not an object; it was left unchanged"},
        {"blank", " \n", IntegrationStatus::notInstalled(), "Antigravity hooks.json is not valid JSON; it was left unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(config());
        ASSERT_TRUE(install());
        writeFile(config(), c.document);
        EXPECT_EQ(integration.status(), c.status);
        auto installedNow = install();
        if (!c.refusal.empty()) {
            ASSERT_FALSE(installedNow);
            EXPECT_EQ(installedNow.error().description, c.refusal);
            auto removed = integration.uninstall();
            ASSERT_FALSE(removed);
            EXPECT_EQ(removed.error().description, c.refusal == installRefusal ? uninstallRefusal : c.refusal);
            EXPECT_EQ(readFile(config()), c.document);
            continue;
        }
        ASSERT_TRUE(installedNow);
        EXPECT_EQ(integration.status(), installed);
        const std::string after = readFile(config());
        EXPECT_EQ(after.find("vazadar-enterprise-status"), std::string::npos);
        EXPECT_EQ(after.find("enabled"), std::string::npos);
        ASSERT_TRUE(integration.uninstall());
        EXPECT_EQ(readFile(config()).find("vazadar-status"), std::string::npos);
    }
}

TEST_F(AntigravityIntegrationTest, FileSafetyRefusals) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    const std::string linkMessage = "Antigravity integration path is a symlink or has another owner; it was left unchanged";
    const Case cases[] = {
        {"linked .gemini", [&] {
             writeFile(root / "real/config/hooks.json", "{}");
             fs::create_directories(root / "home");
             fs::create_directory_symlink(root / "real", root / "home/.gemini");
         },
         linkMessage},
        {"another owner's folder", [&] {
             writeFile(config(), "{}");
             ASSERT_EQ(::chown((root / "home/.gemini/config").c_str(), otherUserID(), otherUserID()), 0);
         },
         linkMessage},
        {"one byte too large", [&] { writeFile(config(), "{}" + std::string(1024 * 1024 - 1, ' ')); },
         "Antigravity integration file is not a bounded regular file; it was left unchanged"},
        {"read-only", [&] { writeFile(config(), "{}", fs::perms::owner_read | fs::perms::others_read); },
         "Antigravity hooks.json is read-only; it was left unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(root / "home", ec);
        fs::remove_all(root / "real", ec);
        c.arrange();
        const std::string before = readFile(config());
        auto status = integration.status();
        if (c.message.find("read-only") == std::string::npos) {
            EXPECT_EQ(status, IntegrationStatus::error(c.message));
        }
        auto installedNow = install();
        ASSERT_FALSE(installedNow);
        EXPECT_EQ(installedNow.error().description, c.message);
        EXPECT_EQ(readFile(config()), before);
    }
    fs::remove_all(root / "home");
    writeFile(config(), "{}" + std::string(1024 * 1024 - 2, ' '));
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    EXPECT_TRUE(install());
}

TEST_F(AntigravityIntegrationTest, InstallChecksComeFirstAndStaleFilesReadAsOutdated) {
    EXPECT_EQ(integration.install(HookEndpoint::tcp(47800), kToken).error().description,
              "Antigravity status hooks require Vazadar's private socket");
    found = false;
    EXPECT_EQ(install(), IntegrationStatus::cliNotFound());
    EXPECT_EQ(integration.status(), IntegrationStatus::cliNotFound());
    EXPECT_FALSE(fs::exists(root / "support"));
    EXPECT_FALSE(fs::exists(root / "home"));
    found = true;
    EXPECT_EQ(install(), installed);
    fs::permissions(support("antigravity-hooks/Stop.curl"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(integration.status(), outdated);
    EXPECT_EQ(install(), installed);
    expected = std::pair{endpoint, std::string("another")};
    EXPECT_EQ(integration.status(), outdated);
}

TEST_F(AntigravityIntegrationTest, QuotesInTheSupportPath) {
    AntigravityIntegration quoted(environment("it's"));
    ASSERT_TRUE(quoted.install(endpoint, kToken));
    const std::string text = readFile(config());
    EXPECT_NE(text.find("\"command\": \"'" + root.string() + "/it'\\\\''s/bin/vazadar-antigravity-hook' Stop\""), std::string::npos)
        << text;
    EXPECT_EQ(quoted.status(), installed);
}

TEST_F(AntigravityIntegrationTest, ScriptPostsItsEventsOnly) {
    Recorder recorder;
    auto server = HookServer::create(recordingOptions(recorder));
    const std::string socket = (root / "h.sock").string();
    ASSERT_TRUE(server->listen(socket));
    endpoint = HookEndpoint::unixSocket(socket);
    ASSERT_TRUE(install());
    auto run = [&](const std::string& event) {
        return ScriptRun{support("bin/vazadar-antigravity-hook"), {event}, R"({"session_id":"a1"})", root.string(), {}}.run();
    };
    for (const char* event : {"PreToolUse", "PostToolUse"}) {
        auto out = run(event);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.stdout, "{}\n");
    }
    EXPECT_TRUE(recorder.waitUntil([&] { return !recorder.hooks.empty(); }));
    const auto hooks = recorder.hookList();
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].agent, "antigravity");
    EXPECT_EQ(hooks[0].event, "PostToolUse");
    server->stop();
}

TEST_F(AntigravityIntegrationTest, ScriptTextIsExact) {
    EXPECT_EQ(integration.frame().scriptText(), R"~(#!/bin/sh
# Vazadar Antigravity status hook. Observational: never changes permissions or the agent loop.
case "$1" in
  PreInvocation|PostInvocation|PostToolUse|Stop) ;;
  *) printf '{}\n'; exit 0 ;;
esac
d=$(dirname "$0")/../antigravity-hooks
/usr/bin/curl -q -s -m 2 --noproxy '*' -H 'Expect:' -H 'Content-Type: application/json' \
  -K "$d/$1.curl" -X POST --data-binary @- >/dev/null 2>&1
printf '{}\n'
exit 0
)~");
}
