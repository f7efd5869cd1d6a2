// The presented Codex thread list: selection, order, engine gate and subagents.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexThreadList.hpp"

namespace vazadar {
namespace {

const Date now = Date::fromUnix(1750000000);

CodexThreadState thread(const std::string& id, double age, const std::string& source = "cli") {
    CodexThreadState t(id, now.addingTimeInterval(-age));
    t.meta = CodexThreadMeta{id, std::nullopt, std::nullopt, CodexThreadKind{CodexThreadKind::User{source}}};
    t.lastRecordAt = now.addingTimeInterval(-age);
    return t;
}

CodexThreadState child(const std::string& id, const std::string& parent, double age) {
    CodexThreadState t(id, now);
    t.meta = CodexThreadMeta{id, std::nullopt, std::nullopt, CodexThreadKind{CodexThreadKind::Subagent{parent}}};
    t.lastRecordAt = now.addingTimeInterval(-age);
    return t;
}

struct List {
    std::map<std::string, CodexThreadState> threads;
    std::map<std::string, CodexThreadRow> rows;
    std::set<std::string> loaded, waiting;
    CodexEngineStatus engine{true, std::nullopt};
    std::optional<Date> lastRunningAt;

    void add(CodexThreadState t) { threads[t.id] = std::move(t); }
    std::vector<CodexThreadState> present() {
        CodexThreadListInput in{threads, rows, engine, lastRunningAt, loaded, waiting, 43200, 600, 8, 1800,
                                [this](const std::string& id) {
                                    const auto& t = threads.at(id);
                                    if (t.meta->kind.user()) return CodexThreadDisposition::tracked();
                                    return CodexThreadDisposition::child(
                                        *std::get<CodexThreadKind::Subagent>(t.meta->kind.value).parentID);
                                }};
        return presentedCodexThreads(in, now);
    }
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& t : present()) out.push_back(t.id);
        return out;
    }
};

TEST(CodexThreadListTest, NewestFirstBoundedButKeepsWorkingAndWaitingThreads) {
    List list;
    EXPECT_TRUE(list.present().empty());
    for (int i = 0; i < 10; ++i) list.add(thread("t" + std::to_string(i), 10 + i));
    EXPECT_EQ(list.ids(), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"}));
    list.threads["t8"].turnOpen = true;
    list.waiting = {"t9"};
    EXPECT_EQ(list.present().size(), 10u);
    list.waiting.clear();
    EXPECT_EQ(list.present().size(), 9u);
    // Equal recency: the larger id first.
    List tie;
    tie.add(thread("a", 5));
    tie.add(thread("b", 5));
    EXPECT_EQ(tie.ids(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(isNewer({now, "b"}, {now, "a"}));
    EXPECT_FALSE(isNewer({now, "a"}, {now, "a"}));
}

TEST(CodexThreadListTest, RecencyArchiveAndEngineGate) {
    List list;
    list.add(thread("old", 43201));
    list.add(thread("archived", 1));
    list.rows["archived"] = CodexThreadRow{.id = "archived", .archived = true};
    list.add(thread("desktop", 1, "vscode"));
    list.add(thread("exec", 1, "exec"));
    list.engine = CodexEngineStatus::notRunning();
    list.lastRunningAt = now.addingTimeInterval(-601);
    EXPECT_EQ(list.ids(), (std::vector<std::string>{"exec"}));
    list.lastRunningAt = now.addingTimeInterval(-599);
    EXPECT_EQ(list.ids(), (std::vector<std::string>{"exec", "desktop"}));
    list.waiting = {"old"};
    EXPECT_EQ(list.present().size(), 3u);
    list.loaded = {"desktop"};
    auto shown = list.present();
    EXPECT_TRUE(std::find_if(shown.begin(), shown.end(), [](const auto& t) { return t.id == "desktop" && t.nativeEngineRunning; }) !=
                shown.end());
}

TEST(CodexThreadListTest, ChildrenCountedAndAttached) {
    List list;
    list.engine = CodexEngineStatus{true, now.addingTimeInterval(-100)};
    list.add(thread("cli", 1, "cli"));
    list.add(thread("desk", 2, "vscode"));
    auto working = [](CodexThreadState c) {
        c.turnOpen = true;
        return c;
    };
    list.add(working(child("c1", "cli", 200)));      // before the engine start, counted under a command line
    list.add(working(child("c2", "desk", 200)));     // before the engine start of a desktop parent: dropped
    list.add(working(child("c3", "desk", 50)));      // counted
    list.add(working(child("c4", "desk", 31 * 60)));  // stale
    auto done = child("c5", "desk", 40);
    done.doneAt = now.addingTimeInterval(-29);
    list.add(done);
    auto gone = child("c6", "desk", 40);
    gone.doneAt = now.addingTimeInterval(-30);
    list.add(gone);
    list.add(working(child("orphan", "missing", 1)));
    auto shown = list.present();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, "cli");
    EXPECT_EQ(shown[0].subagentCount, 1);
    EXPECT_EQ(shown[1].subagentCount, 1);
    std::vector<std::string> children;
    for (const auto& c : shown[1].children) children.push_back(c.id);
    EXPECT_EQ(children, (std::vector<std::string>{"c3", "c5"}));
}

}  // namespace
}  // namespace vazadar
