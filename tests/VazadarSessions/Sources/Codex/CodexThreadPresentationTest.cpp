// What a Codex thread shows: title, folder, entry point, first-party test and activity.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {
namespace {

const Date now = Date::fromUnix(1750000000);

CodexThreadState userThread(const std::string& source, std::optional<std::string> originator = std::nullopt) {
    CodexThreadState t("0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", now);
    t.meta = CodexThreadMeta{t.id, std::nullopt, std::move(originator), CodexThreadKind{CodexThreadKind::User{source}}};
    return t;
}

TEST(CodexThreadPresentationTest, Titles) {
    struct Case {
        std::function<void(CodexThreadState&)> set;
        std::string title;
    };
    const Case cases[] = {
        {[](CodexThreadState&) {}, "Codex 3f4a5b"},
        {[](CodexThreadState& t) { t.dbCwd = "/"; }, "Codex 3f4a5b"},
        {[](CodexThreadState& t) { t.dbCwd = "/work/project/"; }, "project"},
        {[](CodexThreadState& t) { t.dbName = "\n\n  First line  \nsecond"; }, "First line"},
        {[](CodexThreadState& t) {
             t.dbName = "   ";
             t.indexName = "From index";
             t.dbTitle = "From title";
         },
         "From index"},
        {[](CodexThreadState& t) { t.dbName = std::string(100, 'n'); }, std::string(79, 'n') + "\u2026"},
    };
    for (const auto& c : cases) {
        auto t = userThread("cli");
        c.set(t);
        EXPECT_EQ(t.title(), c.title);
    }
    auto exec = userThread("exec");
    exec.indexName = "From index";
    exec.dbTitle = "From title";
    EXPECT_EQ(exec.title(), "From title");
}

TEST(CodexThreadPresentationTest, EntrypointsAndFirstParty) {
    EXPECT_EQ(userThread("vscode", "Codex Desktop").entrypoint(), "codex-desktop");
    EXPECT_FALSE(userThread("vscode").entrypoint());
    struct Case {
        std::string source;
        std::optional<std::string> originator;
        bool firstParty;
    };
    const Case cases[] = {{"exec", "other", true},           {"cli", std::nullopt, true},  {"vscode", std::nullopt, true},
                          {"vscode", "someone-else", false}, {"mcp", "codex-tui", true}, {"mcp", std::nullopt, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CodexThreadKind{CodexThreadKind::User{c.source}}.isFirstParty(c.originator), c.firstParty) << c.source;
    EXPECT_FALSE(CodexThreadKind{CodexThreadKind::Subagent{}}.isFirstParty("codex-tui"));
}

TEST(CodexThreadPresentationTest, ActivityRule) {
    SessionTimings timings = SessionTrackerEnvironment::defaultTimings();
    CodexEngineStatus running{true, now.addingTimeInterval(-60)};
    auto cli = userThread("cli");
    EXPECT_EQ(cli.presentedActivity(running, now, timings, false),
              (DerivedActivity{SessionActivity::offline, std::nullopt, "Codex not running"}));
    cli.nativeEngineRunning = true;
    cli.turnOpen = true;
    cli.lastRecordAt = now.addingTimeInterval(-120);
    // A command-line thread never gets the engine restart test.
    EXPECT_EQ(cli.presentedActivity(running, now, timings, false).activity, SessionActivity::thinking);
    auto desktop = userThread("vscode");
    desktop.turnOpen = true;
    desktop.lastRecordAt = now.addingTimeInterval(-120);
    EXPECT_EQ(desktop.presentedActivity(running, now, timings, false),
              (DerivedActivity{SessionActivity::idle, std::nullopt, "interrupted"}));
    auto exec = userThread("exec");
    exec.openTool(CodexOpenTool{"q", "Question", "Which?", {}, std::nullopt, true, false, ToolKind::other});
    exec.openTool(CodexOpenTool{"r", "Running", std::nullopt, {}, std::nullopt, false, true, ToolKind::shell});
    EXPECT_EQ(exec.presentedActivity(CodexEngineStatus::notRunning(), now, timings, false),
              (DerivedActivity{SessionActivity::waitingQuestion, std::nullopt, "Which?"}));
    exec.openTools.erase(exec.openTools.begin());
    exec.subagentCount = 2;
    EXPECT_EQ(exec.presentedActivity(CodexEngineStatus::notRunning(), now, timings, false),
              (DerivedActivity{SessionActivity::tool, "Running", "2 agents", ToolKind::shell}));
}

}  // namespace
}  // namespace vazadar
