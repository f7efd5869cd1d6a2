#include <gtest/gtest.h>

#include <filesystem>

#include "Vazadar/VazadarApp/SessionFocus/ClaudeSessionRegistry.hpp"
#include "Vazadar/VazadarApp/SessionFocus/SessionLinkPolicy.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalFocusRequest.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

TEST(SessionLinkPolicy, StateChangingRoutesAndOpenableSchemes) {
    struct Case {
        std::string link;
        bool stateChanging;
        bool openable;
    };
    for (const auto& c : std::vector<Case>{
             {"claude://resume?session=1", true, true},
             {"CLAUDE://Resume", true, true},
             {"claude://code/needs-input/1", true, true},
             {"claude://code/Needs-Input", true, true},
             {"claude://CODE/needs-input", false, true},
             {"claude://code/continue?session=local_1", false, true},
             {"zcode://workspace/open?path=/x", true, true},
             {"zcode://Workspace/OPEN", true, true},
             {"zcode://workspace/list", false, true},
             {"claude-cli://anything", true, false},
             {"https://chatgpt.com/codex/tasks/1", false, true},
             {"http://example.com", false, false},
             {"file:///etc/passwd", false, false},
             {"javascript:alert(1)", false, false},
             {"codex://threads/1", false, true},
             {"noscheme/path", false, false},
         }) {
        auto url = URL::literal(c.link);
        EXPECT_EQ(SessionLinkPolicy::isStateChangingRoute(url), c.stateChanging) << c.link;
        EXPECT_EQ(SessionLinkPolicy::hasOpenableScheme(url), c.openable) << c.link;
    }
}

TEST(SessionLinkPolicy, DesktopLinkOnlyForLocalSessionIDs) {
    struct Case {
        std::string id;
        std::optional<std::string> link;
    };
    for (const auto& c : std::vector<Case>{
             {"local_abc-123", "claude://code/continue?session=local_abc-123"},
             {"local_" + std::string(64, 'a'), "claude://code/continue?session=local_" + std::string(64, 'a')},
             {"local_" + std::string(65, 'a'), std::nullopt},
             {"local_", std::nullopt},
             {"remote_abc", std::nullopt},
             {"local_a&b=c", std::nullopt},
             {"local_a b", std::nullopt},
         }) {
        auto url = SessionLinkPolicy::claudeCodeDesktopURL(c.id);
        EXPECT_EQ(url ? std::optional(url->absoluteString) : std::nullopt, c.link) << c.id;
    }
}

TEST(TerminalFocusRequest, BuiltOnlyForLocalClaudeCodeAndCodexSessions) {
    struct Case {
        std::string name;
        AgentKind agent;
        std::string host;
        std::optional<int32_t> pid;
        std::optional<TerminalFocusRequest> expected;
    };
    const std::vector<Case> cases{
        {"remote claude", AgentKind::claudeCode, "box", 4242, std::nullopt},
        {"outside adapter", AgentKind("com.example.agent"), "local", 4242, std::nullopt},
        {"zcode", AgentKind::zcode, "local", 4242, std::nullopt},
        {"claude without pid", AgentKind::claudeCode, "local", std::nullopt, std::nullopt},
        {"codex without pid", AgentKind::codex, "local", std::nullopt,
         TerminalFocusRequest{.codexSessionID = "s1", .cmuxWorkspaceID = "W"}},
        {"pid 1", AgentKind::claudeCode, "local", 1, std::nullopt},
        {"pid 0", AgentKind::codex, "local", 0, std::nullopt},
        {"pid 2", AgentKind::claudeCode, "local", 2, TerminalFocusRequest{.pid = 2, .cmuxWorkspaceID = "W"}},
        {"codex with pid", AgentKind::codex, "local", 77, TerminalFocusRequest{.pid = 77, .cmuxWorkspaceID = "W"}},
    };
    for (const auto& c : cases) {
        auto session = testing::session("s1", 0, SessionActivity::idle, c.host, c.agent);
        session.pid = c.pid;
        session.cmuxWorkspaceID = "W";
        EXPECT_EQ(TerminalFocusRequest::fromSnapshot(session), c.expected) << c.name;
    }
}

TEST(ClaudeSessionRegistry, ReadsOnlyASmallRegularFileOfOursNamingTheSession) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path& file, testing::TempFolder&)> write;
        std::optional<std::string> link;
    };
    auto json = [](std::string session, std::string host) {
        return "{\"sessionId\":\"" + session + "\",\"hostSessionId\":\"" + host + "\",\"pid\":4242}";
    };
    const std::vector<Case> cases{
        {"matching", [&](const auto& f, auto&) { testing::writeFile(f, json("s1", "local_x1")); },
         "claude://code/continue?session=local_x1"},
        {"other session", [&](const auto& f, auto&) { testing::writeFile(f, json("s2", "local_x1")); },
         std::nullopt},
        {"host id of another form",
         [&](const auto& f, auto&) { testing::writeFile(f, json("s1", "cloud_x1")); }, std::nullopt},
        {"not an object", [&](const auto& f, auto&) { testing::writeFile(f, "[1]"); }, std::nullopt},
        {"missing", [&](const auto&, auto&) {}, std::nullopt},
        {"too large",
         [&](const auto& f, auto&) {
             auto text = json("s1", "local_x1");
             text.insert(text.size() - 1, ",\"pad\":\"" + std::string(65536, 'x') + "\"");
             testing::writeFile(f, text);
         },
         std::nullopt},
        {"link to a file",
         [&](const auto& f, auto& folder) {
             auto target = folder.path() / "elsewhere.json";
             testing::writeFile(target, json("s1", "local_x1"));
             std::filesystem::create_symlink(target, f);
         },
         std::nullopt},
        {"folder", [&](const auto& f, auto&) { std::filesystem::create_directory(f); }, std::nullopt},
    };
    for (const auto& c : cases) {
        testing::TempFolder folder("claude");
        std::filesystem::create_directories(folder.path() / "sessions");
        c.write(folder.path() / "sessions" / "4242.json", folder);
        auto url = ClaudeSessionRegistry::sessionLink(4242, "s1", folder.path());
        EXPECT_EQ(url ? std::optional(url->absoluteString) : std::nullopt, c.link) << c.name;
    }
}

}  // namespace
}  // namespace vazadar
