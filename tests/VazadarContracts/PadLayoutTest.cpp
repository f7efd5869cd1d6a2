#include <gtest/gtest.h>

#include <thread>

#include "VazadarContracts/Pad/PadLayout.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using A = SessionActivity;
using testing::session;

std::vector<KeyContent> sessions(int count) {
    std::vector<KeyContent> out;
    for (int i = 0; i < count; ++i) out.push_back(KeyContent::session(session("s" + std::to_string(i), i, A::idle)));
    return out;
}

TEST(PadLayoutTest, AlwaysNineKeys) {
    struct Case {
        int given;
        int kept;
    };
    for (const auto& c : {Case{0, 0}, Case{3, 3}, Case{9, 9}, Case{12, 9}}) {
        const auto contents = sessions(c.given);
        const PadLayout layout(contents, PadMode::focus("x"));
        ASSERT_EQ(layout.keys.size(), 9u) << c.given;
        for (int i = 0; i < 9; ++i) {
            if (i < c.kept) {
                EXPECT_EQ(layout.keys[i], contents[i]) << c.given << " key " << i;
            } else {
                EXPECT_EQ(layout.keys[i], KeyContent::empty()) << c.given << " key " << i;
            }
        }
        EXPECT_EQ(layout.mode, PadMode::focus("x"));
    }
    EXPECT_EQ(PadLayout::empty(), PadLayout({}, PadMode::grid()));
    EXPECT_EQ(PadLayout::empty(), PadLayout());
}

TEST(PadLayoutTest, SetKeyChangesOneKeyOfOneCopy) {
    PadLayout layout(sessions(9), PadMode::grid());
    const PadLayout before = layout;
    const KeyContent notice = KeyContent::notice(Notice{"Done", std::nullopt, Notice::Tone::neutral});
    ASSERT_TRUE(layout.setKey(notice, 8));
    EXPECT_EQ(layout.keys[8], notice);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(layout.keys[i], before.keys[i]);
    EXPECT_EQ(before.keys[8], sessions(9)[8]);
    EXPECT_NE(layout, before);
}

TEST(PadLayoutTest, SetKeyRefusesIndexesOutsideTheKeys) {
    PadLayout layout(sessions(9), PadMode::grid());
    const PadLayout before = layout;
    for (int64_t index : {int64_t{-1}, int64_t{9}, int64_t{100}, INT64_MIN, INT64_MAX}) {
        EXPECT_FALSE(layout.setKey(KeyContent::empty(), index)) << index;
    }
    EXPECT_EQ(layout, before);
    // A key list replaced directly by a shorter one.
    layout.keys.resize(4);
    EXPECT_FALSE(layout.setKey(KeyContent::empty(), 6));
    EXPECT_TRUE(layout.setKey(KeyContent::empty(), 3));
    EXPECT_EQ(layout.keys.size(), 4u);
}

TEST(PadLayoutTest, ModesCompareCaseAndPayload) {
    const std::vector<PadMode> modes{
        PadMode::grid(),
        PadMode::focus("claude-code/local/a"),
        PadMode::focus("claude-code/local/b"),
        PadMode::subagents("claude-code/local/a", 0),
        PadMode::subagents("claude-code/local/a", 1),
        PadMode::subagents("claude-code/local/b", 0),
        PadMode::subagentFocus("claude-code/local/a", "s1", 0),
        PadMode::subagentFocus("claude-code/local/a", "s1", 1),
        PadMode::subagentFocus("claude-code/local/a", "s2", 0),
    };
    for (size_t i = 0; i < modes.size(); ++i) {
        for (size_t j = 0; j < modes.size(); ++j) {
            EXPECT_EQ(modes[i] == modes[j], i == j) << i << " vs " << j;
            if (i != j) {
                EXPECT_NE(std::hash<PadMode>{}(modes[i]), std::hash<PadMode>{}(modes[j])) << i << " vs " << j;
            }
        }
    }
}

TEST(PadLayoutTest, LayoutEqualityCoversKeysAndMode) {
    const PadLayout grid(sessions(4), PadMode::grid());
    EXPECT_NE(grid, PadLayout(sessions(4), PadMode::focus("x")));
    EXPECT_NE(std::hash<PadLayout>{}(grid), std::hash<PadLayout>{}(PadLayout(sessions(4), PadMode::focus("x"))));

    const SessionSnapshot s = session("a", 0, A::waitingPermission);
    PadLayout x({KeyContent::focus(s, FocusPart::approveAllow(ApprovalKeyState(0.5, std::nullopt)))}, PadMode::focus(s.uid()));
    PadLayout y({KeyContent::focus(s, FocusPart::approveAllow(ApprovalKeyState(0.25, std::nullopt)))}, PadMode::focus(s.uid()));
    EXPECT_NE(x, y);
    EXPECT_NE(std::hash<PadLayout>{}(x), std::hash<PadLayout>{}(y));

    PadLayout shorter = grid;
    shorter.keys.pop_back();
    EXPECT_NE(grid, shorter);
    EXPECT_NE(std::hash<PadLayout>{}(grid), std::hash<PadLayout>{}(shorter));
}

TEST(PadLayoutTest, EmptyLayoutIsSafeToReadFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&ok, t] { ok[t] = PadLayout::empty() == PadLayout() ? 1 : 0; });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 1);
}

}  // namespace
}  // namespace vazadar
