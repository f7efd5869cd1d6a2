#include "Vazadar/VazadarApp/Text/SessionRowModel.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

const Date now{1000000};

TEST(SessionRowModelTest, TagAndDetailByActivity) {
    testing::ScopedEnvironment home("HOME", "/home/ada");
    struct Case {
        const char* name;
        SessionActivity activity;
        std::function<void(SessionSnapshot&)> set;
        const char* tag;
        const char* detail;
        const char* fullDetail;
    };
    using A = SessionActivity;
    const Case cases[] = {
        {"empty", A::empty, [](auto&) {}, "", "", ""},
        {"starting", A::starting, [](auto& s) { s.cwd = "/home/ada/app"; }, "Starting", "~/app", "Starting"},
        {"starting without cwd", A::starting, [](auto&) {}, "Starting", "", "Starting"},
        {"idle 90 s", A::idle, [](auto& s) { s.lastEventAt = Date{now.secondsSinceReferenceDate - 90}; }, "Idle",
         "last turn 1 min ago", "Idle"},
        {"idle future", A::idle, [](auto& s) { s.lastEventAt = Date{now.secondsSinceReferenceDate + 90}; }, "Idle",
         "last turn just now", "Idle"},
        {"idle status", A::idle, [](auto& s) { s.statusDetail = "\nWaiting\nfor you"; }, "Idle", "Waiting",
         "Idle  \nWaiting\nfor you"},
        {"thinking", A::thinking, [](auto& s) { s.subagentCount = 3; }, "Thinking", "+3 agents", "Thinking"},
        {"thinking one", A::thinking, [](auto& s) { s.subagentCount = 1; }, "Thinking", "+1 agent", "Thinking"},
        {"tool args", A::tool, [](auto& s) { s.toolLabel = "Bash  ls -la "; }, "Bash", "ls -la", "Bash  Bash  ls -la "},
        {"tool word", A::tool, [](auto& s) { s.toolLabel = "Read"; s.subagentCount = 2; }, "Read", "+2 agents",
         "Read  Read"},
        {"tool word alone", A::tool, [](auto& s) { s.toolLabel = "Read"; }, "Read", "", "Read  Read"},
        {"tool empty", A::tool, [](auto& s) { s.toolLabel = ""; }, "Tool", "", "Tool"},
        {"streaming", A::streaming, [](auto& s) { s.messageText = "one\ntwo  \n \n"; }, "Writing", "two", "Writing"},
        {"permission from tool", A::waitingPermission, [](auto& s) { s.toolLabel = "Edit main.cpp"; }, "Allow Edit",
         "main.cpp", "Allow Edit  Edit main.cpp"},
        {"permission from status", A::waitingPermission,
         [](auto& s) { s.statusDetail = "Bash rm -rf x"; s.toolLabel = "Edit y"; }, "Allow Bash", "rm -rf x",
         "Allow Bash  Bash rm -rf x"},
        {"permission bare", A::waitingPermission, [](auto&) {}, "Approval", "", "Approval"},
        {"question", A::waitingQuestion, [](auto& s) { s.statusDetail = "Which one?\nmore"; }, "Asks", "Which one?",
         "Asks  Which one?\nmore"},
        {"done", A::done, [](auto& s) { s.messageText = "Finished."; }, "Done", "Finished.", "Done"},
        {"error status", A::error, [](auto& s) { s.statusDetail = "Rate limited\nretry"; }, "Rate limited", "",
         "Rate limited  Rate limited\nretry"},
        {"error blank status", A::error, [](auto& s) { s.statusDetail = "  "; }, "", "", "  "},
        {"error", A::error, [](auto&) {}, "Error", "", "Error"},
        {"compacting", A::compacting, [](auto& s) { s.statusDetail = "50%"; }, "Compacting", "50%", "Compacting  50%"},
        {"offline", A::offline, [](auto&) {}, "Offline", "", "Offline"},
    };
    for (const auto& c : cases) {
        auto s = testing::session("a", 0, c.activity);
        s.lastEventAt = now;
        c.set(s);
        auto row = SessionRowModel::make(s, now);
        EXPECT_EQ(row.tag, c.tag) << c.name;
        EXPECT_EQ(row.detail, c.detail) << c.name;
        EXPECT_EQ(row.fullDetail, c.fullDetail) << c.name;
        EXPECT_EQ(row.caret, c.activity == A::streaming) << c.name;
    }
}

TEST(SessionRowModelTest, IdentityFields) {
    auto s = testing::session("a", 0, SessionActivity::idle, "build-box", AgentKind::codex);
    s.activitySince = Date{42};
    auto row = SessionRowModel::make(s, now);
    EXPECT_EQ(row.id, s.uid());
    EXPECT_EQ(row.agent, AgentKind::codex);
    EXPECT_EQ(row.title, "title a");
    EXPECT_EQ(row.since, Date{42});
    EXPECT_EQ(row.host, "build-box");
    EXPECT_FALSE(SessionRowModel::make(testing::session("b", 0), now).host.has_value());
}

}  // namespace
}  // namespace vazadar
