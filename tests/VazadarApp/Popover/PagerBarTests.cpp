#include "Vazadar/VazadarApp/Popover/PagerBarModel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PagerOrbLook.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using testing::session;
using Cell = PagerBarModel::Cell;

PadPlan plan(PadMode mode, int64_t page, int64_t pageCount, std::optional<TopicPresentation> topics = std::nullopt) {
    return PadPlan(PadLayout({}, std::move(mode)), std::move(topics), page, pageCount);
}

std::vector<std::vector<int64_t>> occupied(const PagerBarModel& m) {
    std::vector<std::vector<int64_t>> out;
    for (const auto& page : m.pages) {
        out.emplace_back();
        for (int64_t i = 0; i < 8; ++i)
            if (page.cells[i]) out.back().push_back(i);
    }
    return out;
}

TEST(PagerBarModelTest, GridPagesAndClamping) {
    struct Case {
        const char* name;
        int64_t page, pageCount;
        int64_t current;
        bool previous, next;
        size_t pages;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0, false, false, 1},
        {"past the end", 7, 3, 2, true, false, 3},
        {"before the start", -2, 3, 0, false, true, 3},
        {"middle", 1, 3, 1, true, true, 3},
    };
    for (const auto& c : cases) {
        auto m = PagerBarModel::make(plan(PadMode::grid(), c.page, c.pageCount), {});
        EXPECT_EQ(m.pages.size(), c.pages) << c.name;
        EXPECT_EQ(m.current, c.current) << c.name;
        EXPECT_EQ(m.showsPrevious, c.previous) << c.name;
        EXPECT_EQ(m.showsNext, c.next) << c.name;
        EXPECT_TRUE(m.mapInteractive) << c.name;
    }
}

TEST(PagerBarModelTest, SnapshotsTakeTheirSlots) {
    std::vector<SessionSnapshot> sessions = {
        session("z", 3, SessionActivity::tool, "zeta"),
        session("y", 3, SessionActivity::done, "alpha", AgentKind::codex),
        session("a", 9, SessionActivity::idle),
        session("b", -1, SessionActivity::idle),
        session("c", 12, SessionActivity::thinking),
    };
    auto m = PagerBarModel::make(plan(PadMode::grid(), 0, 2), sessions);
    EXPECT_EQ(occupied(m), (std::vector<std::vector<int64_t>>{{3}, {1, 4}}));
    EXPECT_EQ(m.pages[0].cells[3], (Cell{SessionActivity::done, AgentKind::codex}));
    // Slot 9 is off a one-page plan.
    EXPECT_EQ(occupied(PagerBarModel::make(plan(PadMode::grid(), 0, 1), sessions)),
              (std::vector<std::vector<int64_t>>{{3}}));
}

TEST(PagerBarModelTest, TopicsPlaceByTheirOwnSlots) {
    std::vector<SessionSnapshot> sessions = {session("a", 0), session("b", 1)};
    TopicPresentation topics;
    topics.active.placement.slots = {{sessions[1].uid(), 5}};
    auto m = PagerBarModel::make(plan(PadMode::grid(), 0, 1, topics), sessions);
    EXPECT_EQ(occupied(m), (std::vector<std::vector<int64_t>>{{5}}));

    topics.pickerOpen = true;
    topics.pickerPageCount = 0;
    topics.pickerPage = 3;
    m = PagerBarModel::make(plan(PadMode::grid(), 0, 1, topics), sessions);
    EXPECT_EQ(occupied(m), (std::vector<std::vector<int64_t>>{{}}));
    EXPECT_EQ(m.current, 0);
    topics.pickerPageCount = 2;
    topics.pickerPage = 4;
    m = PagerBarModel::make(plan(PadMode::grid(), 0, 1, topics), sessions);
    EXPECT_EQ(m.pages.size(), 2u);
    EXPECT_EQ(m.current, 1);
}

TEST(PagerBarModelTest, SubagentAndFocusModes) {
    auto parent = session("p", 0, SessionActivity::tool, "local", AgentKind::codex);
    for (int64_t slot : {0, 3, 11}) {
        SubagentSnapshot sub;
        sub.id = "s" + std::to_string(slot);
        sub.slot = slot;
        sub.activity = SessionActivity::thinking;
        parent.subagents.push_back(sub);
    }
    auto lone = session("q", 1);
    std::vector<SessionSnapshot> sessions = {parent, lone};

    auto m = PagerBarModel::make(plan(PadMode::subagents(parent.uid(), 1), 0, 1), sessions);
    EXPECT_EQ(occupied(m), (std::vector<std::vector<int64_t>>{{0, 3}, {3}}));
    EXPECT_EQ(m.pages[1].cells[3], (Cell{SessionActivity::thinking, AgentKind::codex}));
    EXPECT_EQ(m.current, 1);

    const auto grid = PagerBarModel::make(plan(PadMode::grid(), 0, 1), sessions);
    EXPECT_EQ(PagerBarModel::make(plan(PadMode::subagents("nobody", 1), 0, 1), sessions), grid);
    EXPECT_EQ(PagerBarModel::make(plan(PadMode::subagents(lone.uid(), 1), 0, 1), sessions), grid);

    for (const auto& mode : {PadMode::focus(parent.uid()), PadMode::subagentFocus(parent.uid(), "s0", 0)}) {
        auto f = PagerBarModel::make(plan(mode, 5, 2), sessions);
        EXPECT_EQ(f.pages.size(), 2u);
        EXPECT_EQ(f.current, 5);
        EXPECT_TRUE(f.showsPrevious && f.showsNext);
        EXPECT_FALSE(f.mapInteractive);
    }
}

TEST(PagerOrbLookTest, LooksFromTheRamp) {
    OrbPalette palette;
    palette.ramps[SessionActivity::idle] = {0x010101, 0x0A0A0A, 0x141414};
    palette.ramps[SessionActivity::thinking] = {0x000000, 0x010101, 0x0A0A0A, 0x141414};
    palette.ramps[SessionActivity::error] = {0x0A0A0A, 0x141414, 0x1E1E1E};
    palette.ramps[SessionActivity::done] = {0x0A0A0A, 0x141414};
    EXPECT_FALSE(PagerOrbLook::make(SessionActivity::done, palette));
    EXPECT_FALSE(PagerOrbLook::make(SessionActivity::tool, palette));
    EXPECT_FALSE(PagerOrbLook::make(SessionActivity::empty, palette));
    EXPECT_EQ(PagerOrbLook::make(SessionActivity::idle, palette),
              (PagerOrbLook{PagerOrbLook::Kind::resting, 0x141414, 0x0A0A0A, 0x0A0A0A, false}));
    auto thinking = PagerOrbLook::make(SessionActivity::thinking, palette);
    EXPECT_EQ(thinking, (PagerOrbLook{PagerOrbLook::Kind::working, 0x141414, 0x0A0A0A, 0x010101, true}));
    EXPECT_FALSE(PagerOrbLook::make(SessionActivity::error, palette)->breathes);

    using Stop = PagerOrbLook::GradientStop;
    EXPECT_EQ(thinking->gradientStops(), (std::vector<Stop>{{0x141414, 1.0, 0},
                                                            {0x0F0F0F, 1.0, 0.16},
                                                            {0x060606, 0.75, 0.3},
                                                            {0x010101, 0.28, 0.55},
                                                            {0x010101, 0, 1}}));
}

TEST(PagerBarMetricsTest, DeveloperSettingsOnlyInDeveloperBuilds) {
    struct Case {
        JSON height;
        JSON corners;
        double expectedHeight;
        PagerBarMetrics::BottomCorners expectedCorners;
    };
    using C = PagerBarMetrics::BottomCorners;
    const Case cases[] = {
        {100, "mockup", 48, C::mockup}, {12, "frame", 28, C::frame}, {"44", "Mockup", 40, C::frame},
        {33.5, "other", 33.5, C::frame},
    };
    for (const auto& c : cases) {
        PreferencesStore store;
        store.set(PagerBarMetrics::heightKey, c.height);
        store.set(PagerBarMetrics::bottomCornersKey, c.corners);
        auto m = PagerBarMetrics::load(store, true);
        EXPECT_EQ(m.height, c.expectedHeight);
        EXPECT_EQ(m.bottomCorners, c.expectedCorners);
        EXPECT_EQ(PagerBarMetrics::load(store, false), (PagerBarMetrics{40, C::frame}));
    }
    PreferencesStore empty;
    EXPECT_EQ(PagerBarMetrics::load(empty, true), (PagerBarMetrics{40, C::frame}));
}

}  // namespace
}  // namespace vazadar
