#include "Vazadar/VazadarApp/Focus/FocusTranscripts.hpp"

#include <gtest/gtest.h>

#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using Entry = FocusTranscripts::Entry;

// One step of a session's life: what the snapshot shows.
struct Step {
    std::optional<std::string> tool{};
    std::optional<std::string> message{};
    std::optional<std::string> messageID{};
};

SessionSnapshot snapshot(const Step& step, double at, std::string id = "s") {
    auto s = testing::session(std::move(id), 0, SessionActivity::tool);
    s.toolLabel = step.tool;
    s.toolKind = step.tool ? std::optional<ToolKind>(ToolKind::shell) : std::nullopt;
    s.messageText = step.message;
    s.messageID = step.messageID;
    s.lastEventAt = Date{at};
    return s;
}

std::vector<std::string> texts(const FocusTranscripts::Log& log) {
    std::vector<std::string> out;
    for (const auto& e : log.entries) out.push_back(e.text);
    return out;
}

TEST(FocusTranscriptsTest, ARunOfSnapshots) {
    FocusTranscripts t;
    const std::string u = snapshot({}, 0).uid();
    struct Expect {
        Step step;
        std::vector<std::string> texts;
        int64_t version;
        std::optional<std::string> activeTool;
    };
    const std::string arrow = "\u203A ";
    const Expect run[] = {
        // 1: a new log that records nothing.
        {{}, {}, 0, std::nullopt},
        // 2: a blank label records nothing.
        {{" \t\n", std::nullopt, std::nullopt}, {}, 0, std::nullopt},
        // 3: a label normalises its white space.
        {{"Bash  npm\ttest", std::nullopt, std::nullopt}, {arrow + "Bash npm test"}, 1, u + "/observed-3"},
        // 4: unchanged: nothing.
        {{"Bash  npm\ttest", std::nullopt, std::nullopt}, {arrow + "Bash npm test"}, 1, u + "/observed-3"},
        // 5: only the white space changed: a second entry with the same text.
        {{"Bash npm\ttest", std::nullopt, std::nullopt}, {arrow + "Bash npm test", arrow + "Bash npm test"}, 2,
         u + "/observed-5"},
        // 6: a message without id and the tool gone.
        {{std::nullopt, "  Running", std::nullopt},
         {arrow + "Bash npm test", arrow + "Bash npm test", "Running"}, 3, std::nullopt},
        // 7: a tool and the growing message in one observation: the tool is appended, the
        // message entry behind it rewritten in place.
        {{"Read a.txt", "  Running tests", std::nullopt},
         {arrow + "Bash npm test", arrow + "Bash npm test", "Running tests", arrow + "Read a.txt"}, 4,
         u + "/observed-7"},
        // 8: an unrelated message appends.
        {{"Read a.txt", "Done.", std::nullopt},
         {arrow + "Bash npm test", arrow + "Bash npm test", "Running tests", arrow + "Read a.txt", "Done."}, 5,
         u + "/observed-7"},
        // 9: a message id appends even with the same text.
        {{"Read a.txt", "Done.", "m1"},
         {arrow + "Bash npm test", arrow + "Bash npm test", "Running tests", arrow + "Read a.txt", "Done.", "Done."}, 6,
         u + "/observed-7"},
        // 10: the same id rewrites; a nil message records nothing.
        {{"Read a.txt", "Done!", "m1"},
         {arrow + "Bash npm test", arrow + "Bash npm test", "Running tests", arrow + "Read a.txt", "Done.", "Done!"}, 7,
         u + "/observed-7"},
        {{"Read a.txt", std::nullopt, std::nullopt},
         {arrow + "Bash npm test", arrow + "Bash npm test", "Running tests", arrow + "Read a.txt", "Done.", "Done!"}, 7,
         u + "/observed-7"},
    };
    for (size_t i = 0; i < std::size(run); ++i) {
        t.observe(snapshot(run[i].step, double(i)));
        const auto& log = t.logs.at(u);
        EXPECT_EQ(texts(log), run[i].texts) << "step " << i + 1;
        EXPECT_EQ(log.version, run[i].version) << "step " << i + 1;
        EXPECT_EQ(log.activeToolID, run[i].activeTool) << "step " << i + 1;
        EXPECT_EQ(log.seen, i + 1);
        EXPECT_EQ(log.rawTool, run[i].step.tool);
        EXPECT_EQ(log.rawMessage, run[i].step.message);
    }
    const auto& entries = t.logs.at(u).entries;
    // The rewritten entries keep their id and time.
    EXPECT_EQ(entries[2], (Entry{"Running tests", false, u + "/observed-6", Date{5}, std::nullopt, false}));
    EXPECT_EQ(entries[3], (Entry{arrow + "Read a.txt", true, u + "/observed-7", Date{6}, ToolKind::shell, false}));
    EXPECT_EQ(entries[5].id, u + "/message-m1");
    EXPECT_EQ(entries[5].at, Date{8});
}

TEST(FocusTranscriptsTest, LongMessagesKeepTheirEnd) {
    FocusTranscripts t;
    std::string text;
    for (int i = 0; i < 4001; ++i) text += (i == 0 ? "\xC3\xA9" : "x");
    t.observe(snapshot({std::nullopt, text, std::nullopt}, 0));
    const std::string u = snapshot({}, 0).uid();
    auto entry = t.logs.at(u).entries.at(0);
    EXPECT_TRUE(entry.truncatedStart);
    EXPECT_EQ(entry.text, std::string(4000, 'x'));
    t.observe(snapshot({std::nullopt, std::string(4000, 'x'), std::nullopt}, 1));
    entry = t.logs.at(u).entries.at(0);
    EXPECT_EQ(t.logs.at(u).entries.size(), 1u);
    EXPECT_FALSE(entry.truncatedStart);
    EXPECT_EQ(t.logs.at(u).version, 2);
}

TEST(FocusTranscriptsTest, CapsPerLogAndAcrossLogs) {
    FocusTranscripts t;
    for (int i = 0; i < 25; ++i) t.observe(snapshot({"tool " + std::to_string(i)}, i));
    const std::string u = snapshot({}, 0).uid();
    const auto& log = t.logs.at(u);
    EXPECT_EQ(log.entries.size(), 24u);
    EXPECT_EQ(log.entries.front().text, "\u203A tool 1");
    EXPECT_EQ(log.version, 25);

    for (int i = 0; i < 32; ++i) t.observe(snapshot({}, 0, "other" + std::to_string(i)));
    EXPECT_EQ(t.logs.size(), 32u);
    EXPECT_FALSE(t.logs.contains(u));
    t.observe(snapshot({"again"}, 0));
    EXPECT_EQ(t.logs.at(u).version, 1);
    EXPECT_EQ(t.logs.at(u).entries.size(), 1u);
    EXPECT_EQ(t.logs.size(), 32u);
    EXPECT_FALSE(t.logs.contains(snapshot({}, 0, "other0").uid()));
}

TEST(FocusTranscriptsTest, LayoutsObserveEachSessionOnce) {
    auto a = snapshot({"x"}, 0, "a");
    auto b = snapshot({"y"}, 0, "b");
    PadLayout layout({KeyContent::session(a), KeyContent::focus(a, FocusPart::title()), KeyContent::hub(HubSummary{}),
                      KeyContent::session(b), KeyContent::empty()},
                     PadMode::grid());
    FocusTranscripts t;
    t.observeSessions(layout);
    EXPECT_EQ(t.tick, 2u);
    EXPECT_EQ(t.logs.size(), 2u);
    EXPECT_EQ(t.logs.at(b.uid()).entries.front().id, b.uid() + "/observed-2");
}

}  // namespace
}  // namespace vazadar
