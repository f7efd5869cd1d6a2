#include <gtest/gtest.h>

#include "VazadarIntegration/Remote/RemoteEventDecoder.hpp"
#include "VazadarIntegration/Remote/RemoteSpoolScript.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

class RemoteSpoolScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(script, spoolScriptText("devbox-1"), fs::perms::owner_all);
        writeFile(home / ".local/state/vazadar/spool-enabled", "");
    }
    fs::path spool() const { return home / ".local/state/vazadar/events.ndjson"; }
    std::string spoolText() const { return fs::exists(spool()) ? readFile(spool()) : std::string(); }
    void hook(const std::string& event, const std::string& input, const std::string& agent = "",
              std::map<std::string, std::string> extra = {}) {
        ProcessRunRequest request;
        request.executable = "/bin/sh";
        request.arguments = {script.string(), event};
        if (!agent.empty()) request.arguments.push_back(agent);
        extra["HOME"] = home.string();
        extra["PATH"] = "/usr/local/bin:/usr/bin:/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
        request.environment = extra;
        request.input = input;
        auto result = ProcessRunner::runBlocking(request);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 0);
        EXPECT_EQ(result->stdout + result->stderr, "");
    }
    // The payload of the only new record, checked by the stream's decoder.
    JSONValue lastPayload(const std::string& agent = "claude-code") {
        auto text = spoolText();
        EXPECT_FALSE(text.empty());
        if (text.empty()) return {};
        text.pop_back();
        auto line = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        auto event = decodeRemoteEvent(line, "devbox-1", Date::now());
        EXPECT_TRUE(event) << line;
        if (!event) return {};
        EXPECT_EQ(event->agent.rawValue, agent);
        EXPECT_NE(line.find(R"("host":"devbox-1")"), std::string::npos);
        return event->payload;
    }
    static std::string member(const JSONValue& value, std::string_view key) {
        const JSONValue* found = value.member(key);
        return found && found->stringValue() ? std::string(*found->stringValue()) : std::string("<absent>");
    }

    TempFolder folder{"vzp"};
    fs::path home = folder / "home";
    fs::path script = folder / "vazadar-spool";
};

TEST_F(RemoteSpoolScriptTest, RecordsOnlyAllowListedFieldsWhileEnabled) {
    hook("Stop", R"({"session_id":"s1","cwd":"/w","secret":"x","stop_hook_active":false,"nested":{"session_id":"no"}})");
    EXPECT_EQ(spoolText(), R"({"v":1,"host":"devbox-1","agent":"claude-code","event":"Stop","payload":{"session_id":"s1","cwd":"/w","stop_hook_active":false}})" "\n");
    hook("Pre-Tool", R"({"session_id":"s1"})");
    EXPECT_NE(spoolText().find(R"("event":"Unknown")"), std::string::npos);
    fs::remove(home / ".local/state/vazadar/spool-enabled");
    auto before = spoolText();
    hook("Stop", R"({"session_id":"s2"})");
    EXPECT_EQ(spoolText(), before);
}

TEST_F(RemoteSpoolScriptTest, CutsKeepWholeCharactersAndEscapes) {
    std::string tail(2990, 'a');
    tail += "0123456789";
    hook("Stop", R"({"session_id":"s","message":")" + std::string(300, 'm') + R"(","reason":")" + std::string(197, 'r') +
                     R"(","last_assistant_message":")" + tail + R"(","title":")" + std::string(195, 't') + R"(\u00e9x"})");
    auto payload = lastPayload();
    EXPECT_EQ(member(payload, "message"), std::string(197, 'm') + "\u2026");
    EXPECT_EQ(member(payload, "reason"), std::string(197, 'r'));
    auto last = member(payload, "last_assistant_message");
    EXPECT_EQ(last.size(), 2045u + 3u);
    EXPECT_TRUE(last.starts_with("\u2026") && last.ends_with("0123456789"));
    EXPECT_EQ(member(payload, "title"), std::string(195, 't') + "\u2026");
    // A two-byte character straddling the limit is dropped whole.
    hook("Stop", R"({"session_id":"s","message":")" + std::string(196, 'm') + "\xC3\xA9" + "zz\"}");
    EXPECT_EQ(member(lastPayload(), "message"), std::string(196, 'm') + "\u2026");
}

TEST_F(RemoteSpoolScriptTest, ToolFieldsOfApprovalEvents) {
    hook("PreToolUse",
         R"({"session_id":"s","tool_name":"Bash","tool_input":{"command":"  make test\nrm -rf /","file_path":"/src/app/","url":"https://me@10.1.2.3:8443/a?b=c","content":"x"},)"
         R"("mcp_server":{"name":"docs"},"background_tasks":[{"id":1},{"id":2},{"id":3}]})");
    auto payload = lastPayload();
    const JSONValue* tool = payload.member("tool_input");
    ASSERT_TRUE(tool);
    EXPECT_EQ(member(*tool, "command"), "make test");
    EXPECT_EQ(member(*tool, "file_path"), "app");
    EXPECT_EQ(member(*tool, "url"), "10.1.2.3");
    EXPECT_EQ(member(*tool, "content"), "<absent>");
    EXPECT_EQ(member(*payload.member("mcp_server"), "name"), "docs");
    EXPECT_EQ(payload.member("background_task_count")->intValue(), 3);
    hook("PostToolUse", R"({"session_id":"s","tool_input":{"command":"ls"}})");
    EXPECT_EQ(lastPayload().member("tool_input"), nullptr);
}

TEST_F(RemoteSpoolScriptTest, CodexInputIsValidatedFirst) {
    const std::string codexTranscript = R"({"session_id":"c1","transcript_path":"/Users/u/.codex/sessions/x.jsonl","permission_mode":"plan"})";
    hook("Stop", codexTranscript);
    EXPECT_EQ(spoolText(), "");
    hook("Stop", codexTranscript, "codex");
    auto payload = lastPayload("codex");
    EXPECT_EQ(member(payload, "session_id"), "c1");
    EXPECT_EQ(member(payload, "permission_mode"), "plan");
    auto before = spoolText();
    hook("Stop", R"({"cwd":"/w"})", "codex");
    hook("Stop", R"({"session_id":""})", "zcode");
    hook("Stop", R"({"session_id":"s","x":NaN})", "codex");
    hook("Stop", R"({"session_id":"s","pad":")" + std::string(2 * 1024 * 1024, 'p') + "\"}", "codex");
    hook("Stop", R"({"session_id":"s"})", "gemini");
    EXPECT_EQ(spoolText(), before);
    hook("PostToolUseFailure", R"({"session_id":"z1","error":"caf\u00e9"})", "zcode");
    EXPECT_EQ(member(lastPayload("zcode"), "error"), "caf\u00e9");
}

TEST_F(RemoteSpoolScriptTest, PluginHostsAndOverGrownSpools) {
    hook("Stop", R"({"session_id":"s"})", "", {{"PLUGIN_ROOT", "/p"}});
    EXPECT_EQ(spoolText(), "");
    writeFile(spool(), std::string(20971521, 'x'));
    hook("Stop", R"({"session_id":"fresh"})");
    EXPECT_EQ(spoolText(), R"({"v":1,"host":"devbox-1","agent":"claude-code","event":"Stop","payload":{"session_id":"fresh"}})" "\n");
}

}  // namespace
