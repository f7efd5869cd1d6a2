#include <gtest/gtest.h>

#include <algorithm>

#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarIntegration/Claude/ClaudePlugin.hpp"
#include "VazadarIntegration/Claude/PluginFileWriter.hpp"
#include "VazadarIntegration/Core/HookScriptPieces.hpp"
#include "tests/VazadarIntegration/HookScriptRun.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

const std::string allowOutput =
    R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})" "\n";

std::string bashRequest(const std::string& session) {
    return R"({"session_id":")" + session +
           R"(","hook_event_name":"PermissionRequest","tool_name":"Bash","tool_input":{"command":"ls"}})";
}

class ClaudeScripts : public ::testing::Test {
protected:
    void start(bool useSocket, std::function<void(HookServer::Options&)> adjust = {}) {
        auto options = recordingOptions(recorder);
        if (adjust) adjust(options);
        server = HookServer::create(options);
        if (useSocket) {
            const std::string socket = (root / "h.sock").string();
            ASSERT_TRUE(server->listen(socket));
            endpoint = HookEndpoint::unixSocket(socket);
        } else {
            endpoint = HookEndpoint::tcp(*server->listen(0));
        }
        install(true);
    }
    void install(bool keypad) {
        auto files = ClaudePlugin::files(endpoint, kToken, "1.2.1", keypad, false, "vazadar", support());
        ASSERT_TRUE(files);
        ASSERT_TRUE(PluginFileWriter::write(*files, root / "plugin"));
    }
    void TearDown() override {
        if (server) server->stop();
    }
    std::filesystem::path support() const { return root / "support"; }
    std::filesystem::path bin(const std::string& name) const { return root / "plugin/vazadar/bin" / name; }
    ScriptRun hook(const std::string& event, std::string input) const {
        return ScriptRun{bin("vazadar-claude-hook"), {event}, std::move(input), root.string(), {}};
    }
    // The hooks received so far, once a marker event sent after them has arrived.
    std::vector<Recorder::Hook> hooksThroughMarker() {
        EXPECT_EQ(hook("Stop", R"({"session_id":"marker"})").run().status, 0);
        EXPECT_TRUE(recorder.waitUntil([&] {
            for (const auto& h : recorder.hooks)
                if (h.body.find("marker") != std::string::npos) return true;
            return false;
        }));
        auto hooks = recorder.hookList();
        hooks.pop_back();
        return hooks;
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

    TempFolder root{"vzcs"};
    Recorder recorder;
    std::shared_ptr<HookServer> server;
    HookEndpoint endpoint = HookEndpoint::tcp(1);
};

}  // namespace

TEST_F(ClaudeScripts, HookScriptSplicesTheParentPidAndPostsTheEvent) {
    struct Case {
        const char* name;
        std::string input;
        std::string expectedPrefix;  // of the key-sorted body the server parsed
    };
    const Case cases[] = {
        {"object", R"({"session_id":"s1"})", R"({"session_id":"s1","vazadar_host_pid":)"},
        {"empty object", "{}", R"({"vazadar_host_pid":)"},
        {"empty object with blanks", " \n{ }", R"({"vazadar_host_pid":)"},
    };
    for (bool socket : {true, false}) {
        start(socket);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (socket ? " socket" : " tcp"));
            {
                std::lock_guard lock(recorder.mutex);
                recorder.hooks.clear();
            }
            auto out = hook("UserPromptSubmit", c.input).run();
            EXPECT_EQ(out.status, 0);
            EXPECT_EQ(out.stdout, "");
            auto hooks = hooksThroughMarker();
            ASSERT_EQ(hooks.size(), 1u);
            EXPECT_EQ(hooks[0].event, "UserPromptSubmit");
            EXPECT_TRUE(hooks[0].body.starts_with(c.expectedPrefix)) << hooks[0].body;
        }
        server->stop();
        server.reset();
    }
}

TEST_F(ClaudeScripts, HookScriptLeavesForeignInputAndSkipsCodexAndUnknownEvents) {
    start(true);
    EXPECT_EQ(hook("Interrupt", "{}").run().status, 0);
    EXPECT_EQ(hook("Stop", R"({"transcript_path":"\/home\/a\/.codex\/s.jsonl"})").run().status, 0);
    EXPECT_EQ(hook("Stop", R"({"transcript_path":"/home/a/.claude/s.jsonl","session_id":"kept"})").run().status, 0);
    auto hooks = hooksThroughMarker();
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_NE(hooks[0].body.find("kept"), std::string::npos);
}

TEST_F(ClaudeScripts, HookScriptStreamsInputLargerThanTheCapturedHead) {
    start(true);
    std::string big = R"({"session_id":"big","tool_response":")" + std::string(100000, 'x') + "\"}";
    EXPECT_EQ(hook("PostToolUse", big).run().status, 0);
    auto hooks = hooksThroughMarker();
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_NE(hooks[0].body.find(std::string(100000, 'x') + "\""), std::string::npos);
}

TEST_F(ClaudeScripts, ApprovalScriptPrintsOnlyTheKeypadsDecision) {
    struct Case {
        const char* name;
        std::function<void(HookServer&, const HeldApproval&)> act;
        std::string expected;
    };
    const Case cases[] = {
        {"allowed", [](HookServer& s, const HeldApproval& h) { s.decideApproval(h.requestID, true); }, allowOutput},
        {"denied", [](HookServer& s, const HeldApproval& h) { s.decideApproval(h.requestID, false); },
         std::string(HookScriptPieces::permissionDeniedOutput()) + "\n"},
        {"released", [](HookServer& s, const HeldApproval& h) { s.releaseHeld(h.requestID); }, ""},
    };
    start(true);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(recorder.mutex);
            recorder.approvals.clear();
        }
        ScriptRun run{bin("vazadar-approve"), {}, bashRequest("s" + std::to_string(++n)), root.string(), {}};
        auto pending = run.start();
        c.act(*server, firstHeld());
        auto out = *pending.get();
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.stdout, c.expected);
    }
}

TEST_F(ClaudeScripts, ApprovalScriptPrintsNothingWhenTheHoldTimesOut) {
    start(true, [](HookServer::Options& o) { o.approvalHold = 0.05; });
    ScriptRun run{bin("vazadar-approve"), {}, bashRequest("late"), root.string(), {}};
    auto out = run.run();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.stdout, "");
}

TEST_F(ClaudeScripts, AnswerScriptPrintsTheQuestionsAnswer) {
    start(true);
    const std::string question =
        R"({"session_id":"q1","hook_event_name":"PermissionRequest","tool_name":"AskUserQuestion","tool_input":{"questions":[)"
        R"({"question":"Which colour?","header":"Colour","multiSelect":false,"options":[{"label":"Red"},{"label":"Blue"}]}]}})";
    ScriptRun run{bin("vazadar-ask"), {}, question, root.string(), {}};
    auto pending = run.start();
    auto held = firstHeld();
    ASSERT_TRUE(held.kind.isQuestion);
    EXPECT_EQ(server->answerQuestion(held.requestID, held.kind.digest, {{1}}), QuestionAnswerOutcome::delivered);
    auto out = *pending.get();
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(out.stdout.starts_with(
        R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow","updatedInput":{)"))
        << out.stdout;
    EXPECT_TRUE(out.stdout.ends_with("}}}\n"));
    EXPECT_NE(out.stdout.find("Blue"), std::string::npos);
}

TEST_F(ClaudeScripts, ServerDownIsLoggedAndNeverFailsTheAgent) {
    start(true);
    server->stop();
    server.reset();
    std::filesystem::remove(root / "h.sock");
    for (const char* script : {"vazadar-claude-hook", "vazadar-approve"}) {
        ScriptRun run{bin(script), {"Stop"}, bashRequest("down"), root.string(), {}};
        auto out = run.run();
        EXPECT_EQ(out.status, 0) << script;
        EXPECT_EQ(out.stdout, "") << script;
    }
    const std::string log = readFile(support() / "hook-errors.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find(" curl exit 7\n"), std::string::npos) << log;
}

TEST_F(ClaudeScripts, PluginHostGuardPostsNothing) {
    start(true);
    auto run = hook("Stop", R"({"session_id":"guarded"})");
    run.extraEnvironment["PLUGIN_ROOT"] = "/x";
    EXPECT_EQ(run.run().status, 0);
    EXPECT_TRUE(hooksThroughMarker().empty());
}

TEST_F(ClaudeScripts, CodexTranscriptsAreDrainedAndNotReported) {
    struct Case {
        const char* name;
        std::string input;
        bool reported;
    };
    const Case cases[] = {
        {"codex path", R"({"transcript_path":"/home/a/.codex/sessions/s.jsonl"})", false},
        {"escaped slashes", R"({"transcript_path":"\/home\/a\/.codex\/s.jsonl"})", false},
        {"unicode escapes", R"({"transcript_\u0070ath":"/home/a/\u002ecodex/s.jsonl"})", false},
        {"claude path", R"({"transcript_path":"/home/a/.claude/s.jsonl"})", true},
        {"null", R"({"transcript_path":null})", true},
        {"relative", R"({"transcript_path":"a/.codex/s.jsonl"})", true},
        {"nested", R"({"x":{"transcript_path":"/home/a/.codex/s.jsonl"}})", true},
    };
    start(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(recorder.mutex);
            recorder.hooks.clear();
        }
        auto out = hook("Notification", c.input).run();
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(hooksThroughMarker().size(), c.reported ? 1u : 0u);
    }
}
