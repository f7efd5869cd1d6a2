#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "VazadarIntegration/Core/HookScriptPieces.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigFile.hpp"
#include "VazadarIntegration/ZCode/ZCodeHookScript.hpp"
#include "VazadarIntegration/ZCode/ZCodeIntegration.hpp"
#include "tests/VazadarIntegration/HookScriptRun.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

class ZCodeIntegrationTest : public ::testing::Test {
protected:
    ZCodeEnvironment environment() {
        ZCodeEnvironment env;
        env.home = root / "home";
        env.supportDirectory = root / "support";
        env.locateApp = [this]() -> std::optional<fs::path> {
            if (!found) return std::nullopt;
            return fs::path("/opt/zcode/zcode");
        };
        env.approvesFromKeypad = [this] { return approves; };
        env.awayHoldEnabled = [this] { return away; };
        env.expectedHook = [this] { return expected; };
        return env;
    }
    fs::path config() const { return root / "home/.zcode/cli/config.json"; }
    fs::path support(const std::string& name) const { return root / "support" / name; }
    IntegrationStatus install(const std::string& token = kToken) {
        auto result = integration.install(endpoint, token);
        EXPECT_TRUE(result) << (result ? "" : result.error().description);
        return result ? *result : IntegrationStatus::notInstalled();
    }
    void uninstall() {
        auto result = integration.uninstall();
        EXPECT_TRUE(result) << (result ? "" : result.error().description);
    }

    TempFolder root{"vzzc"};
    bool found = true, approves = true, away = false;
    std::optional<std::pair<HookEndpoint, std::string>> expected;
    HookEndpoint endpoint = HookEndpoint::unixSocket("/run/v/h.sock");
    ZCodeIntegration integration{environment()};
    const IntegrationStatus installed = IntegrationStatus::installed("1.0.1");
    const IntegrationStatus outdated =
        IntegrationStatus::outdated("Vazadar's ZCode hook is missing or from another version; Vazadar adds it again");
};

const std::string foreignConfig =
    "{\"model\" :\"glm\",\"x\":1.50,\"hooks\":{\"enabled\":true,\"events\":{\"PreToolUse\":[{\"hooks\":[{\"type\":\"command\","
    "\"command\":\"echo\"}]}],\"PermissionRequest\":[{\"matcher\":\"Bash\",\"hooks\":[{\"type\":\"command\",\"command\":\"x\"},"
    "{\"type\":\"process\",\"command\":\"/u/Vazadar Enterprise/bin/vazadar-zcode-hook\",\"vazadar\":\"1\"}]}]}}}";

}  // namespace

TEST_F(ZCodeIntegrationTest, InstallIntoAMissingFileAndUninstallDeletesItAgain) {
    EXPECT_EQ(integration.status(), outdated);
    EXPECT_EQ(install(), installed);
    EXPECT_EQ(permissionsOf(config()), 0600u);
    EXPECT_EQ(permissionsOf(root / "home/.zcode/cli"), 0700u);
    EXPECT_EQ(permissionsOf(support("bin/vazadar-zcode-hook")), 0700u);
    EXPECT_EQ(permissionsOf(support("zcode-hooks/PermissionRequest.curl")), 0600u);
    EXPECT_EQ(permissionsOf(support("zcode/original.json")), 0600u);
    const std::string written = readFile(config());
    EXPECT_TRUE(written.ends_with("}\n"));
    EXPECT_NE(written.find("\"matcher\": \"^(?!(AskUserQuestion|ExitPlanMode|request_user_input|request_user_input_async|"
                           "CreateWorkflow|AmendWorkflow)$).*\""),
              std::string::npos);
    EXPECT_NE(written.find("\"statusMessage\": \"Waiting for Vazadar keypad\""), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(readFile(support("zcode/original.json"))), nlohmann::json::parse(R"({"existed":false})"));
    EXPECT_EQ(integration.status(), installed);
    EXPECT_EQ(install(), installed);

    uninstall();
    EXPECT_FALSE(fs::exists(config()));
    EXPECT_EQ(readFile(support("zcode/config.json.bak")), written);
    for (const char* name : {"bin", "zcode-hooks", "zcode/original.json"}) EXPECT_FALSE(fs::exists(support(name))) << name;
    EXPECT_EQ(integration.status(), outdated);
}

TEST_F(ZCodeIntegrationTest, UninstallGivesBackTheOriginalBytes) {
    struct Case {
        const char* name;
        std::string original;
        bool awayAtInstall;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"blank", " \n\t\n", false},
        {"odd formatting with foreign and sibling entries", foreignConfig, false},
        {"final line feed, Away hold on at install", foreignConfig + "\n", true},
        {"hooks off without foreign hooks", "{\"hooks\": {\"enabled\": false}}\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(config(), c.original);
        away = c.awayAtInstall;
        EXPECT_EQ(install(), installed);
        EXPECT_EQ(integration.status(), installed);
        if (c.original.empty()) {
            EXPECT_FALSE(readFile(config()).ends_with("\n"));
        }
        if (c.original.find("Enterprise") != std::string::npos) {
            EXPECT_NE(readFile(config()).find("Vazadar Enterprise/bin/vazadar-zcode-hook"), std::string::npos);
        }
        away = !c.awayAtInstall;
        EXPECT_EQ(integration.status(), outdated);
        uninstall();
        EXPECT_EQ(readFile(config()), c.original);
    }
}

TEST_F(ZCodeIntegrationTest, UserEditsAfterInstallSurviveTheRemoval) {
    writeFile(config(), R"({"a":1})" "\n");
    EXPECT_EQ(install(), installed);
    std::string edited = readFile(config());
    edited.insert(edited.find("{") + 1, "\n  \"b\": 2,");
    writeFile(config(), edited);
    uninstall();
    EXPECT_EQ(readFile(config()), "{\n  \"b\": 2,\n  \"a\": 1\n}\n");

    fs::remove(config());
    fs::remove(support("zcode/original.json"));
    writeFile(config(), R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[]}}})");
    EXPECT_EQ(install(), installed);
    edited = readFile(config());
    edited.insert(edited.find("{") + 1, "\n  \"b\": 2,");
    writeFile(config(), edited);
    uninstall();
    EXPECT_EQ(readFile(config()),
              "{\n  \"b\": 2,\n  \"hooks\": {\n    \"enabled\": true,\n    \"events\": {\n      \"PermissionRequest\": []\n    }\n  }\n}");
}

TEST_F(ZCodeIntegrationTest, RefusalsLeaveEveryFileAlone) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        IntegrationStatus status;
    };
    const std::string offWithForeign = R"({"hooks":{"enabled":false,"events":{"PreToolUse":[{"hooks":[{"type":"command","command":"e"}]}]}}})";
    const Case cases[] = {
        {"tcp", [&] { endpoint = HookEndpoint::tcp(47800); },
         IntegrationStatus::error("Keypad approvals for ZCode need Vazadar's private socket; ZCode's config was left unchanged")},
        {"hooks off", [&] { writeFile(config(), offWithForeign); },
         IntegrationStatus::error("ZCode's own hooks in config.json are turned off; keypad approvals would turn them on. Vazadar "
                                  "left the file unchanged")},
        {"not JSON", [&] { writeFile(config(), "{\"a\":1,}"); },
         IntegrationStatus::error("ZCode config.json is not valid JSON; Vazadar left it unchanged")},
        {"rule broken", [&] { writeFile(config(), R"({"hooks":{"events":{"Notification":[]}}})"); },
         IntegrationStatus::error("ZCode config.json has an unknown event \"Notification\" in \"hooks.events\" (ZCode would "
                                  "ignore the whole file); Vazadar left it unchanged")},
        {"symlink", [&] {
             writeFile(root / "elsewhere.json", "{}");
             fs::create_directories(config().parent_path());
             fs::create_symlink(root / "elsewhere.json", config());
         },
         IntegrationStatus::error("ZCode config.json is a symlink; Vazadar left it unchanged")},
        {"linked folder", [&] {
             fs::create_directories(root / "real/cli");
             writeFile(root / "real/cli/config.json", "{}");
             fs::create_directories(root / "home");
             fs::create_directory_symlink(root / "real", root / "home/.zcode");
         },
         IntegrationStatus::error(
             "ZCode config.json is in a folder that is a symlink or has another owner; Vazadar left it unchanged")},
        {"another owner's folder", [&] {
             writeFile(config(), "{}");
             ASSERT_EQ(::chown((root / "home/.zcode").c_str(), otherUserID(), otherUserID()), 0);
         },
         IntegrationStatus::error(
             "ZCode config.json is in a folder that is a symlink or has another owner; Vazadar left it unchanged")},
        {"too large", [&] { writeFile(config(), "{\"a\":\"" + std::string(1024 * 1024, 'x') + "\"}"); },
         IntegrationStatus::error("ZCode config.json is larger than 1 MiB; Vazadar left it unchanged")},
        {"read-only", [&] { writeFile(config(), "{}", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); },
         IntegrationStatus::error("ZCode config.json is read-only; Vazadar left it unchanged")},
        {"no ZCode", [&] { found = false; }, IntegrationStatus::cliNotFound()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(root / "home", ec);
        fs::remove_all(root / "real", ec);
        fs::remove_all(root / "support", ec);
        endpoint = HookEndpoint::unixSocket("/run/v/h.sock");
        found = true;
        c.arrange();
        const bool existed = fs::exists(fs::symlink_status(config()));
        const std::string before = existed ? readFile(config()) : "";
        EXPECT_EQ(install(), c.status);
        EXPECT_FALSE(fs::exists(root / "support"));
        EXPECT_EQ(fs::exists(fs::symlink_status(config())), existed);
        if (existed) {
            EXPECT_EQ(readFile(config()), before);
        }
    }
    EXPECT_EQ(integration.install(HookEndpoint::unixSocket("/run/v/h.sock"), "bad token").error().description,
              "Hook token must be 1-128 characters of A-Z, a-z, 0-9, '-' or '_'");
}

TEST_F(ZCodeIntegrationTest, StatusFindsWhatIsMissingOrStale) {
    struct Case {
        const char* name;
        std::function<void()> change;
        IntegrationStatus status;
    };
    const Case cases[] = {
        {"current", [] {}, installed},
        {"script edited", [&] { appendFile(support("bin/vazadar-zcode-hook"), "#\n"); }, outdated},
        {"endpoint for codex", [&] {
             writeFile(support("zcode-hooks/PermissionRequest.curl"),
                       "# Vazadar hook endpoint (generated by Vazadar; do not edit).\nunix-socket = \"/run/v/h.sock\"\n"
                       "url = \"http://localhost/h/" + std::string(kToken) + "/codex/PermissionRequest?wait=1\"\nmax-time = 25\n");
         },
         outdated},
        {"Away hold switched on", [&] { away = true; }, outdated},
        {"another token in use", [&] { expected = std::pair{endpoint, std::string("other")}; }, outdated},
        {"same token in use", [&] { expected = std::pair{endpoint, std::string(kToken)}; }, installed},
        {"hook edited", [&] {
             std::string text = readFile(config());
             text.replace(text.find("30000"), 5, "30001");
             writeFile(config(), text);
         },
         outdated},
        {"a second own entry", [&] {
             std::string text = readFile(config());
             const auto at = text.find("\"PermissionRequest\": [") + 22;
             text.insert(at, R"({"hooks":[{"type":"process","command":"/old/bin/x","vazadar":"1"}]},)");
             writeFile(config(), text);
         },
         outdated},
        {"approvals off", [&] { approves = false; },
         IntegrationStatus::error("Vazadar's hook is still in ~/.zcode/cli/config.json; turn Approve from the keypad on and off to "
                                  "remove it")},
        {"not JSON", [&] { writeFile(config(), "{"); }, IntegrationStatus::error("ZCode config.json is not valid JSON")},
        {"no ZCode", [&] { found = false; }, IntegrationStatus::cliNotFound()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        found = approves = true;
        away = false;
        expected.reset();
        std::error_code ec;
        fs::remove_all(root / "home", ec);
        EXPECT_EQ(install(), installed);
        c.change();
        EXPECT_EQ(integration.status(), c.status);
    }
    found = true;
    approves = false;
    uninstall();
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
}

TEST_F(ZCodeIntegrationTest, ConfigFileGuardsItsWrites) {
    ZCodeConfigFile file(root / "home", root / "support");
    writeFile(config(), std::string(1024 * 1024 - 2, ' ') + "{}");
    auto bounded = file.read();
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->root, ZCodeConfig::Node::object());

    writeFile(config(), "\n\n");
    auto blank = file.read();
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->root);
    EXPECT_EQ(blank->bytes, "\n\n");
    ASSERT_TRUE(file.write(std::nullopt, *blank));
    EXPECT_FALSE(fs::exists(config()));
    EXPECT_EQ(readFile(file.backupPath()), "\n\n");

    writeFile(config(), "{\"a\":1}");
    auto earlier = file.read();
    ASSERT_TRUE(earlier);
    writeFile(config(), "{\"a\":2}");
    EXPECT_EQ(file.write(std::string("{}"), *earlier).error(), ZCodeConfigFile::changedMessage);
    EXPECT_EQ(readFile(config()), "{\"a\":2}");
    EXPECT_EQ(readFile(file.backupPath()), "\n\n");

    fs::remove(config());
    auto absent = file.read();
    ASSERT_TRUE(absent);
    writeFile(config(), "{}");
    EXPECT_EQ(file.write(std::string("{\"b\":1}"), *absent).error(), ZCodeConfigFile::changedMessage);
    EXPECT_EQ(readFile(config()), "{}");
    for (const auto& entry : fs::directory_iterator(config().parent_path())) EXPECT_EQ(entry.path().filename(), "config.json");

    ASSERT_TRUE(file.writeOwnFile(support("own"), "x", 0600));
    ASSERT_TRUE(setModificationTime(support("own"), 1000.0));
    ASSERT_TRUE(file.writeOwnFile(support("own"), "x", 0644));
    EXPECT_EQ(fs::last_write_time(support("own")).time_since_epoch(),
              fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(1000)).time_since_epoch());
    EXPECT_EQ(permissionsOf(support("own")), 0644u);
}

// The installed script under dash against the real hook server.
class ZCodeScript : public ZCodeIntegrationTest {
protected:
    void start(std::function<void(HookServer::Options&)> adjust = {}) {
        auto options = recordingOptions(recorder);
        if (adjust) adjust(options);
        server = HookServer::create(options);
        socket = (root / "h.sock").string();
        ASSERT_TRUE(server->listen(socket));
        endpoint = HookEndpoint::unixSocket(socket);
        EXPECT_EQ(install(), installed);
    }
    void TearDown() override {
        if (server) server->stop();
    }
    ScriptRun hook(std::string input, const std::string& event = "PermissionRequest") const {
        return ScriptRun{support("bin/vazadar-zcode-hook"), {event}, std::move(input), root.string(), {}};
    }
    HeldApproval firstHeld() {
        EXPECT_TRUE(recorder.waitUntil([&] {
            for (const auto& e : recorder.approvals)
                if (e.kind == ApprovalServerEvent::Case::held) return true;
            return false;
        }));
        for (const auto& e : recorder.approvalEvents())
            if (e.kind == ApprovalServerEvent::Case::held) return e.approval;
        return {};
    }
    static std::string request(const std::string& session, const std::string& tool = "Bash") {
        return R"({"session_id":")" + session + R"(","hook_event_name":"PermissionRequest","tool_name":")" + tool +
               R"(","tool_input":{"command":"ls"}})";
    }

    Recorder recorder;
    std::shared_ptr<HookServer> server;
    std::string socket;
};

TEST_F(ZCodeScript, PrintsZCodesDecisionOnlyWhenTheKeypadDecided) {
    struct Case {
        const char* name;
        std::function<void(HookServer&, const HeldApproval&)> act;
        std::string expected;
    };
    const Case cases[] = {
        {"allowed", [](HookServer& s, const HeldApproval& h) { s.decideApproval(h.requestID, true); },
         R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})" "\n"},
        {"denied", [](HookServer& s, const HeldApproval& h) { s.decideApproval(h.requestID, false); },
         std::string(HookScriptPieces::permissionDeniedOutput()) + "\n"},
        {"released", [](HookServer& s, const HeldApproval& h) { s.releaseHeld(h.requestID); }, ""},
    };
    start();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(recorder.mutex);
            recorder.approvals.clear();
        }
        auto pending = hook(request("z" + std::to_string(++n))).start();
        const auto held = firstHeld();
        EXPECT_EQ(held.agent, AgentKind::zcode);
        c.act(*server, held);
        auto out = *pending.get();
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.stdout, c.expected);
    }
    EXPECT_FALSE(fs::exists(support("hook-errors.log")));
}

TEST_F(ZCodeScript, TimeOutsAndOtherEventsPrintNothing) {
    start([](HookServer::Options& o) { o.approvalHold = 0.05; });
    auto late = hook(request("late")).run();
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.stdout, "");
    auto other = hook("{\"never\":\"read\"}", "PreToolUse").run();
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.stdout, "");
    auto question = hook(request("q", "AskUserQuestion")).run();
    EXPECT_EQ(question.status, 0);
    EXPECT_EQ(question.stdout, "");
}

TEST_F(ZCodeScript, AnAbsentServerIsLoggedAndLeavesTheDecisionToZCode) {
    start();
    server->stop();
    fs::remove(socket);
    writeFile(support("hook-errors.log"), std::string(5000, 'x'));
    auto out = hook(request("gone")).run();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.stdout, "");
    const std::string log = readFile(support("hook-errors.log"));
    EXPECT_FALSE(log.starts_with("x"));
    EXPECT_TRUE(log.ends_with(" curl exit 7\n")) << log;
}

TEST(ZCodeHookScript, EndpointFileCarriesTheWaitingTime) {
    const auto socket = HookEndpoint::unixSocket("/run/v/h.sock");
    const std::string plain = ZCodeHookScript::endpointFileText(socket, "tok", false);
    EXPECT_EQ(plain, "# Vazadar hook endpoint (generated by Vazadar; do not edit).\nunix-socket = \"/run/v/h.sock\"\n"
                     "url = \"http://localhost/h/tok/zcode/PermissionRequest?wait=1\"\nmax-time = 25\n");
    EXPECT_TRUE(ZCodeHookScript::endpointFileText(socket, "tok", true).ends_with("max-time = 610\n"));
    EXPECT_EQ(ZCodeHookScript::currentEndpoint(plain, false), std::pair(socket, std::string("tok")));
    EXPECT_FALSE(ZCodeHookScript::currentEndpoint(plain, true));
    EXPECT_FALSE(ZCodeHookScript::currentEndpoint(ZCodeHookScript::endpointFileText(HookEndpoint::tcp(4), "tok", false), false));
}

TEST(ZCodeHookScript, ScriptTextIsExact) {
    const std::string expected = R"~(#!/bin/sh
# Vazadar ZCode hook (generated by Vazadar; do not edit).
# Usage: vazadar-zcode-hook PermissionRequest   (hook input JSON on stdin)
# Asks Vazadar with ../zcode-hooks/PermissionRequest.curl (endpoint and token, 0600) and prints
# ZCode's decision JSON only when Vazadar answered allow or deny from the keypad.
# Always exits 0: in ZCode, exit code 2 means deny.
[ "$1" = PermissionRequest ] || exit 0
c="$(dirname "$0")/../zcode-hooks/PermissionRequest.curl"
i=$(cat)
case $(printf '%s' "$i" | tr -d ' \t\r\n') in
  *'"tool_name":"AskUserQuestion"'*|*'"tool_name":"ExitPlanMode"'*|*'"tool_name":"request_user_input"'*|*'"tool_name":"request_user_input_async"'*)
    printf '%s' "$i" | /usr/bin/curl -q -s --noproxy '*' -H 'Expect:' -H 'Content-Type: application/json' \
      -K "$c" -m 2 -X POST --data-binary @- >/dev/null 2>&1
    exit 0 ;;
esac
r=$(printf '%s' "$i" | /usr/bin/curl -q -s -f -m 25 --noproxy '*' -H 'Expect:' -H 'Content-Type: application/json' \
  -K "$c" -X POST --data-binary @- 2>/dev/null)
ox=$?
if [ "$ox" -ne 0 ] && [ "$ox" -ne 28 ] && [ -n "${HOME:-}" ]; then
  ol="/s/hook-errors.log"
  /bin/mkdir -p "${ol%/*}" 2>/dev/null
  if [ -f "$ol" ]; then
    os=$(/usr/bin/wc -c < "$ol" 2>/dev/null) || os=0
    [ ${os:-0} -gt 4096 ] && : > "$ol" 2>/dev/null
  fi
  printf '%s curl exit %s\n' "$(/bin/date +%s)" "$ox" >> "$ol" 2>/dev/null
fi

[ "$ox" -ne 0 ] && exit 0
case $(printf '%s' "$r" | tr -d ' \t\r\n') in
  '{"decision":"allow"}') printf '%s\n' '{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}}' ;;
  '{"decision":"deny"}'|'{"decision":"deny",'*) printf '%s\n' '{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Permission denied from Vazadar keypad."}}}' ;;
esac
exit 0
)~";
    EXPECT_EQ(ZCodeHookScript::text("/s/hook-errors.log"), expected);
}
