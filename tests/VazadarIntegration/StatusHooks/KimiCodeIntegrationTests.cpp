#include <gtest/gtest.h>

#include <unistd.h>

#include "VazadarIntegration/KimiCode/KimiCodeBlocks.hpp"
#include "VazadarIntegration/KimiCode/KimiCodeIntegration.hpp"
#include "tests/VazadarIntegration/HookScriptRun.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

const KimiCodeBlocks blocks("vazadar", "/h/s/bin/vazadar-kimi-hook");

}  // namespace

TEST(KimiCodeBlocks, BlockLinesAndEscapes) {
    const std::string block = blocks.renderBlock();
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 61);
    EXPECT_TRUE(block.starts_with("# vazadar-status-hooks-start\n[[hooks]]\nevent = \"SessionStart\"\n"
                                  "command = \"'/h/s/bin/vazadar-kimi-hook' SessionStart\"\ntimeout = 3\n\n[[hooks]]\n"));
    EXPECT_TRUE(block.ends_with("event = \"Error\"\ncommand = \"'/h/s/bin/vazadar-kimi-hook' Error\"\ntimeout = 3\n\n"
                                "# vazadar-status-hooks-end"));
    EXPECT_EQ(KimiCodeBlocks("vazadar", "/a'b\"c").commandValue("Stop"), R"('/a'\\''b\"c' Stop)");
}

TEST(KimiCodeBlocks, PlacingAndRemovingKeepTheRestByteForByte) {
    const std::string b = blocks.renderBlock();
    struct Case {
        const char* name;
        std::string text;
        std::string placed;
        std::string removed;
    };
    const Case cases[] = {
        {"empty", "", b + "\n", ""},
        {"blank", "  \n\n", b + "\n", ""},
        {"no final line feed", "a = 1", "a = 1\n\n" + b + "\n", "a = 1\n"},
        {"final line feed", "a = 1\n", "a = 1\n\n" + b + "\n", "a = 1\n"},
        {"final CR LF", "a = 1\r\n", "a = 1\r\n\n\n" + b + "\n", "a = 1\r\n\n"},
        {"between settings", "a = 1\n\n" + b + "\n\nc = 2\n", "a = 1\n\n" + b + "\n\nc = 2\n", "a = 1\n\nc = 2\n"},
        {"right after a line", "a = 1\n" + b + "\n\nc = 2\n", "a = 1\n" + b + "\n\nc = 2\n", "a = 1\n\nc = 2\n"},
        {"user tables", "[[hooks]]\nevent = \"Stop\"\n", "[[hooks]]\nevent = \"Stop\"\n\n" + b + "\n", "[[hooks]]\nevent = \"Stop\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks.placing(c.text), c.placed);
        EXPECT_TRUE(blocks.isBlockCurrent(c.placed));
        EXPECT_EQ(blocks.removing(c.placed), c.removed);
    }
}

TEST(KimiCodeBlocks, FindingTheBlock) {
    const std::string start = blocks.startMarker(), end = blocks.endMarker();
    const std::string b = blocks.renderBlock();
    struct Case {
        const char* name;
        std::string text;
        bool found;
        bool current;
    };
    std::string edited = b;
    edited.replace(edited.find("timeout = 3"), 11, "timeout = 5");
    const Case cases[] = {
        {"start only", "x\n" + start + "\n", false, false},
        {"end before start", end + "\n" + start + "\n", false, false},
        {"edited", edited, true, false},
        {"other folder", KimiCodeBlocks("vazadar", "/other/bin/vazadar-kimi-hook").renderBlock(), true, false},
        {"enterprise block", KimiCodeBlocks("vazadar-enterprise", "/h/s/bin/vazadar-kimi-hook").renderBlock(), false, false},
        {"inline marker", "x = 1 " + b, true, true},
        {"two blocks", b + "\n" + b + "\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks.blockRange(c.text).has_value(), c.found);
        EXPECT_EQ(blocks.isBlockCurrent(c.text), c.current);
    }
    EXPECT_EQ(blocks.removing(b + "\n" + b + "\n"), b + "\n");
}

namespace {

class KimiCodeIntegrationTest : public ::testing::Test {
protected:
    KimiCodeIntegration::Environment environment() {
        KimiCodeIntegration::Environment env;
        env.home = root / "home";
        env.supportDirectory = root / "support";
        env.locateApp = [this]() -> std::optional<fs::path> {
            if (!found) return std::nullopt;
            return fs::path("/opt/kimi");
        };
        env.expectedHook = [this] { return expected; };
        return env;
    }
    fs::path config() const { return root / "home/.kimi-code/config.toml"; }
    fs::path support(const std::string& name) const { return root / "support" / name; }
    std::expected<IntegrationStatus, IntegrationFailure> install() { return integration.install(endpoint, kToken); }

    TempFolder root{"vzkc"};
    bool found = true;
    std::optional<std::pair<HookEndpoint, std::string>> expected;
    HookEndpoint endpoint = HookEndpoint::unixSocket("/run/v/h.sock");
    KimiCodeIntegration integration{environment()};
    const IntegrationStatus installed = IntegrationStatus::installed("1.0.0");
    const IntegrationStatus outdated = IntegrationStatus::outdated("Kimi Code status hooks need reinstalling");
};

}  // namespace

TEST_F(KimiCodeIntegrationTest, FirstInstallWithoutConfigAndRemoval) {
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    EXPECT_EQ(install(), installed);
    EXPECT_EQ(readFile(config()), integration.blocks().renderBlock() + "\n");
    EXPECT_EQ(permissionsOf(config()), 0600u);
    EXPECT_EQ(permissionsOf(root / "home/.kimi-code"), 0700u);
    EXPECT_EQ(readFile(support("kimi-hooks/original-config.toml")), "");
    EXPECT_FALSE(fs::exists(support("kimi-hooks/last-config.toml")));
    EXPECT_EQ(readFile(support("kimi-hooks/version")), "1.0.0");
    EXPECT_EQ(permissionsOf(support("bin/vazadar-kimi-hook")), 0700u);
    EXPECT_EQ(readFile(support("kimi-hooks/Stop.curl")),
              "# Vazadar hook endpoint (generated by Vazadar; do not edit).\nunix-socket = \"/run/v/h.sock\"\n"
              "url = \"http://localhost/h/" + std::string(kToken) + "/kimi-code/Stop\"\n");
    EXPECT_EQ(integration.status(), installed);
    ASSERT_TRUE(integration.uninstall());
    EXPECT_EQ(readFile(config()), "");
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    EXPECT_FALSE(fs::exists(support("kimi-hooks/Stop.curl")));
    EXPECT_FALSE(fs::exists(support("kimi-hooks/original-config.toml")));
    EXPECT_TRUE(fs::exists(support("bin/vazadar-kimi-hook")));
}

TEST_F(KimiCodeIntegrationTest, ExistingConfigComesBackExactly) {
    const std::string before = "model = \"k2\"\n\n[[hooks]]\nevent = \"Stop\"\ncommand = \"mine\"\n";
    writeFile(config(), before, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(install(), installed);
    EXPECT_EQ(readFile(config()), before + "\n" + integration.blocks().renderBlock() + "\n");
    EXPECT_EQ(readFile(support("kimi-hooks/original-config.toml")), before);
    EXPECT_EQ(readFile(support("kimi-hooks/last-config.toml")), before);
    const std::string placed = readFile(config());
    ASSERT_TRUE(setModificationTime(config(), 1000.0));
    EXPECT_EQ(install(), installed);
    EXPECT_EQ(fs::last_write_time(config()).time_since_epoch(),
              fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(1000)).time_since_epoch());
    ASSERT_TRUE(integration.uninstall());
    EXPECT_EQ(readFile(config()), before);
    EXPECT_FALSE(fs::exists(support("kimi-hooks/last-config.toml")));
}

TEST_F(KimiCodeIntegrationTest, RefusalsAndStates) {
    const std::string b = integration.blocks().renderBlock();
    std::string edited = b;
    edited.replace(edited.find("timeout = 3"), 11, "timeout = 5");
    const std::string editedStatus = "Kimi Code\u2019s vazadar-status hooks were edited; reinstall was not attempted";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        IntegrationStatus status;
        std::string installError;    // empty: the install succeeds
        std::string uninstallError;  // empty: the uninstall succeeds
    };
    const Case cases[] = {
        {"edited block", [&] { writeFile(config(), edited + "\n"); }, IntegrationStatus::error(editedStatus),
         "Kimi Code already has a different vazadar-status block; the file was left unchanged",
         "Kimi Code\u2019s vazadar-status hooks were edited; the file was left unchanged"},
        {"end marker gone", [&] { writeFile(config(), "# vazadar-status-hooks-start\n"); }, IntegrationStatus::notInstalled(),
         "Kimi Code already has a different vazadar-status block; the file was left unchanged", ""},
        {"not UTF-8", [&] { writeFile(config(), "a = \"\xff\"\n"); }, IntegrationStatus::notInstalled(),
         "Kimi Code config.toml is not UTF-8 text; it was left unchanged", ""},
        {"read-only", [&] { writeFile(config(), "a = 1\n", fs::perms::owner_read); }, IntegrationStatus::notInstalled(),
         "Kimi Code config.toml is read-only; it was left unchanged", ""},
        {"read-only with a current block", [&] { writeFile(config(), b + "\n", fs::perms::owner_read); }, outdated, "",
         "Kimi Code config.toml is read-only; it was left unchanged"},
        {"linked folder", [&] {
             writeFile(root / "real/config.toml", "a = 1\n");
             fs::create_directories(root / "home");
             fs::create_directory_symlink(root / "real", root / "home/.kimi-code");
         },
         IntegrationStatus::error("Kimi Code integration path is a symlink or has another owner; it was left unchanged"),
         "Kimi Code integration path is a symlink or has another owner; it was left unchanged",
         "Kimi Code integration path is a symlink or has another owner; it was left unchanged"},
        {"another owner's folder", [&] {
             writeFile(config(), "a = 1\n");
             ASSERT_EQ(::chown((root / "home/.kimi-code").c_str(), otherUserID(), otherUserID()), 0);
         },
         IntegrationStatus::error("Kimi Code integration path is a symlink or has another owner; it was left unchanged"),
         "Kimi Code integration path is a symlink or has another owner; it was left unchanged",
         "Kimi Code integration path is a symlink or has another owner; it was left unchanged"},
        {"oversized", [&] { writeFile(config(), std::string(1024 * 1024 + 1, '#')); },
         IntegrationStatus::error("Kimi Code integration file is not a bounded regular file; it was left unchanged"),
         "Kimi Code integration file is not a bounded regular file; it was left unchanged",
         "Kimi Code integration file is not a bounded regular file; it was left unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(root / "home", ec);
        fs::remove_all(root / "real", ec);
        fs::remove_all(root / "support", ec);
        c.arrange();
        const std::string before = readFile(config());
        EXPECT_EQ(integration.status(), c.status);
        auto installedNow = install();
        if (c.installError.empty()) {
            EXPECT_TRUE(installedNow);
        } else {
            ASSERT_FALSE(installedNow);
            EXPECT_EQ(installedNow.error().description, c.installError);
        }
        auto removed = integration.uninstall();
        if (c.uninstallError.empty()) {
            EXPECT_TRUE(removed);
        } else {
            ASSERT_FALSE(removed);
            EXPECT_EQ(removed.error().description, c.uninstallError);
        }
        EXPECT_EQ(readFile(config()), before);
    }
}

TEST_F(KimiCodeIntegrationTest, InstallChecksComeFirst) {
    EXPECT_EQ(integration.install(HookEndpoint::tcp(47800), kToken).error().description,
              "Kimi Code status hooks require Vazadar's private socket");
    found = false;
    EXPECT_EQ(install(), IntegrationStatus::cliNotFound());
    EXPECT_EQ(integration.status(), IntegrationStatus::cliNotFound());
    EXPECT_FALSE(fs::exists(root / "support"));
    EXPECT_FALSE(fs::exists(root / "home"));
    for (const char* bad : {"line\nfeed", "tab\there"}) {
        auto env = environment();
        env.supportDirectory = root / bad;
        KimiCodeIntegration odd(env);
        found = true;
        EXPECT_FALSE(odd.install(endpoint, kToken)) << bad;
        EXPECT_FALSE(fs::exists(root / bad));
    }
}

TEST_F(KimiCodeIntegrationTest, StaleSupportFilesReadAsOutdated) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"script", [&] { appendFile(support("bin/vazadar-kimi-hook"), "\n"); }},
        {"version", [&] { writeFile(support("kimi-hooks/version"), "0.9.0"); }},
        {"curl file mode", [&] { fs::permissions(support("kimi-hooks/Error.curl"), fs::perms::owner_read | fs::perms::group_read); }},
        {"curl file gone", [&] { fs::remove(support("kimi-hooks/PreCompact.curl")); }},
        {"another token in use", [&] { expected = std::pair{endpoint, std::string("other")}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expected.reset();
        EXPECT_EQ(install(), installed);
        EXPECT_EQ(integration.status(), installed);
        c.change();
        EXPECT_EQ(integration.status(), outdated);
    }
}

TEST_F(KimiCodeIntegrationTest, ScriptPostsEventsAndAnswersEmptyObjects) {
    Recorder recorder;
    auto server = HookServer::create(recordingOptions(recorder));
    const std::string socket = (root / "h.sock").string();
    ASSERT_TRUE(server->listen(socket));
    endpoint = HookEndpoint::unixSocket(socket);
    EXPECT_EQ(install(), installed);
    auto run = [&](const std::string& event, const std::string& body) {
        return ScriptRun{support("bin/vazadar-kimi-hook"), {event}, body, root.string(), {}}.run();
    };
    for (const char* event : {"Notification", "TurnStarted"}) {
        auto out = run(event, R"({"session_id":"k1"})");
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.stdout, "{}\n");
    }
    EXPECT_TRUE(recorder.waitUntil([&] { return !recorder.hooks.empty(); }));
    const auto hooks = recorder.hookList();
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].agent, "kimi-code");
    EXPECT_EQ(hooks[0].event, "TurnStarted");
    server->stop();
    fs::remove(socket);
    EXPECT_EQ(run("Stop", "{}").stdout, "{}\n");
}
