#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <vector>

#include "Vazadar/VazadarUI/Popover/PagerBar.hpp"
#include "Vazadar/VazadarUI/Popover/PadOffloadFooter.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverFocusView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSquare.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

PadImageRef solid(int side) {
    std::vector<uint8_t> rgb(static_cast<size_t>(side * side * 3), 90);
    return PadImage::fromRGB(rgb, side, side);
}

std::vector<SessionSnapshot> sessions(int count) {
    std::vector<SessionSnapshot> out;
    for (int i = 0; i < count; ++i) {
        std::string id("s");
        id.append(std::to_string(i));
        out.push_back(testing::session(id, i, SessionActivity::thinking));
    }
    return out;
}

PopoverModel model(PopoverTileStyle style, PopoverFormFactor formFactor, int sessionCount = 3) {
    PopoverModel m;
    m.sessions = sessions(sessionCount);
    m.tileStyle = style;
    m.layout = PopoverLayoutDescriptor{formFactor, 2.0, 1};
    PopoverTileImages tiles;
    for (int64_t key = 0; key < 9; ++key) tiles[key] = solid(32);
    m.detailTiles = tiles;
    return m;
}

// A focus page of the first session with deny on key 6 and allow on key 8.
PadPlan focusPlan(const SessionSnapshot& session) {
    std::vector<KeyContent> keys;
    for (size_t i = 0; i < 9; ++i) {
        FocusPart part = FocusPart::title();
        if (i == 6) part = FocusPart::approveDeny({});
        if (i == 8) part = FocusPart::approveAllow({});
        keys.push_back(KeyContent::focus(session, part));
    }
    return PadPlan(PadLayout(std::move(keys), PadMode::focus(session.uid())), 0, 1);
}

struct Rig {
    // Before the grid, whose squares report to them while they go.
    std::vector<int64_t> pages, taps, begun, cancelled;
    int closed = 0;
    PopoverPressRegistry presses;
    PopoverGrid grid{nullptr, presses};

    PopoverGrid::Inputs inputs(PopoverModel m) {
        PopoverGrid::Inputs in;
        in.model = std::move(m);
        in.actions = PopoverActions::inert();
        in.actions.page = [this](int64_t steps) { pages.push_back(steps); };
        in.actions.tapKey = [this](int64_t key) { taps.push_back(key); };
        in.actions.beginKeyPress = [this](int64_t key) {
            begun.push_back(key);
            return true;
        };
        in.actions.cancelKeyPress = [this](int64_t key) { cancelled.push_back(key); };
        in.closePopover = [this] { ++closed; };
        return in;
    }
    void apply(PopoverModel m) {
        grid.apply(inputs(std::move(m)));
        grid.show();
    }
};

TEST(PopoverGridTest, SquaresFollowTheStyleAndFormFactor) {
    testing::qtTestApplication();
    struct Case {
        PopoverTileStyle style;
        PopoverFormFactor formFactor;
        int width;           // W, rounded
        int squareWidth;     // of key 0
        int secondColumnX;   // of key 1
        bool hubUnder;
    };
    const Case cases[] = {
        {PopoverTileStyle::mirror, PopoverFormFactor::portrait, 331, 106, 112, false},
        {PopoverTileStyle::detail, PopoverFormFactor::keypad, 588, 192, 198, false},
        {PopoverTileStyle::detail, PopoverFormFactor::portrait, 390, 192, 198, true},
        {PopoverTileStyle::detail, PopoverFormFactor::landscape, 588, 143, 149, true},
        {PopoverTileStyle::detail, PopoverFormFactor::list, 390, 390, 0, true},
    };
    for (const auto& c : cases) {
        std::string name(toString(c.style));
        name.append(" ").append(toString(c.formFactor));
        Rig rig;
        rig.apply(model(c.style, c.formFactor));
        EXPECT_EQ(rig.grid.width(), c.width + 14) << name;
        auto* first = rig.grid.square(0);
        ASSERT_NE(first, nullptr) << name;
        EXPECT_EQ(first->width(), c.squareWidth) << name;
        if (c.formFactor != PopoverFormFactor::list) {
            EXPECT_EQ(rig.grid.square(1)->x(), c.secondColumnX) << name;
        }
        auto* hub = rig.grid.square(8);
        ASSERT_NE(hub, nullptr) << name;
        EXPECT_EQ(hub->parentWidget() != rig.grid.keysArea()->widget(), c.hubUnder) << name;
        if (c.hubUnder) {
            EXPECT_EQ(hub->width(), c.width) << name;
        }
        const bool detail = c.style == PopoverTileStyle::detail;
        EXPECT_EQ(rig.grid.pagerBar()->isVisible(), detail) << name;
        EXPECT_EQ(rig.grid.pageRow()->isVisible(), !detail) << name;
        const QImage shot = rig.grid.grab().toImage();
        EXPECT_EQ(shot.width(), rig.grid.width() * shot.devicePixelRatio()) << name;
    }
}

TEST(PopoverGridTest, TheMirrorPageRowShowsThePageOfTheKeypadsPlan) {
    testing::qtTestApplication();
    Rig rig;
    auto m = model(PopoverTileStyle::mirror, PopoverFormFactor::keypad, 20);
    m.keypadSnapshot = PadLayoutPlanner::plan(m.sessions, 1, PadMode::grid());
    ASSERT_GE(m.keypadSnapshot->pageCount, 2);
    rig.apply(m);
    std::string expected("2 / ");
    expected.append(std::to_string(m.keypadSnapshot->pageCount));
    EXPECT_EQ(rig.grid.pageNumber()->text().toStdString(), expected);
    EXPECT_EQ(rig.grid.previousArrow()->toolTip(), "Previous page or session, Page Up");
    EXPECT_EQ(rig.grid.nextArrow()->accessibleName(), "Next page or session, Page Down");
    rig.grid.nextArrow()->click();
    rig.grid.previousArrow()->click();
    EXPECT_EQ(rig.pages, (std::vector<int64_t>{1, -1}));
}

TEST(PopoverGridTest, KeyAreaHeightFollowsTheScreenAndPagerBar) {
    struct Case {
        PopoverTileStyle style;
        PopoverFormFactor formFactor;
        std::optional<double> screen;
        double pager;
        double height;
    };
    const Case cases[] = {
        {PopoverTileStyle::detail, PopoverFormFactor::list, 500, 40, 290},
        {PopoverTileStyle::detail, PopoverFormFactor::list, 2000, 40, 618},
        {PopoverTileStyle::detail, PopoverFormFactor::keypad, 2000, 40, 324},
        {PopoverTileStyle::detail, PopoverFormFactor::portrait, 200, 48, 104},
        {PopoverTileStyle::detail, PopoverFormFactor::list, std::nullopt, 32, 618},
        {PopoverTileStyle::mirror, PopoverFormFactor::list, 300, 40, 330.6},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PopoverGrid::keysHeight(model(c.style, c.formFactor), c.screen, c.pager), c.height)
            << toString(c.formFactor) << " " << c.screen.value_or(-1);
    }
}

TEST(PopoverGridTest, EscapeClosesTheRequestThenLeavesFocusThenClosesThePopover) {
    testing::qtTestApplication();
    Rig rig;
    auto m = model(PopoverTileStyle::detail, PopoverFormFactor::keypad);
    rig.apply(m);

    // A request open in full: Escape closes it and nothing else.
    rig.grid.review(m.sessions[0]);
    ASSERT_TRUE(rig.grid.displayedRequest());
    rig.grid.escape();
    EXPECT_FALSE(rig.grid.displayedRequest());
    EXPECT_EQ(rig.closed, 0);
    EXPECT_TRUE(rig.taps.empty());

    // Focus mode: Escape taps the exit key.
    auto focused = m;
    focused.presentedPlan = focusPlan(m.sessions[0]);
    rig.apply(focused);
    EXPECT_TRUE(rig.grid.focusView()->isVisible());
    EXPECT_FALSE(rig.grid.keysArea()->isVisible());
    rig.grid.escape();
    EXPECT_EQ(rig.taps, (std::vector<int64_t>{0}));
    EXPECT_EQ(rig.closed, 0);

    // The grid of keys: Escape closes the popover.
    rig.apply(m);
    rig.grid.escape();
    EXPECT_EQ(rig.closed, 1);
}

TEST(PopoverGridTest, PagingWaitsWhileAKeyIsHeldAndANewLayoutCancelsTheHold) {
    testing::qtTestApplication();
    Rig rig;
    auto m = model(PopoverTileStyle::detail, PopoverFormFactor::keypad);
    rig.apply(m);
    rig.grid.review(m.sessions[1]);
    rig.grid.pageUnlessHeld(1);
    EXPECT_EQ(rig.pages, (std::vector<int64_t>{1}));
    EXPECT_FALSE(rig.grid.displayedRequest()) << "paging closes the open request";

    auto* press = rig.grid.square(0)->pressView();
    ASSERT_TRUE(press->pressEnabled());
    QTest::mousePress(press, Qt::LeftButton, {}, press->rect().center());
    ASSERT_EQ(rig.begun, (std::vector<int64_t>{0}));
    rig.grid.pageUnlessHeld(1);
    EXPECT_EQ(rig.pages.size(), 1u) << "ignored while the key is held";

    rig.apply(m);  // the same generation keeps the hold
    EXPECT_TRUE(press->pressing());
    m.layout.generation += 1;
    rig.apply(m);
    EXPECT_FALSE(press->pressing());
    EXPECT_EQ(rig.cancelled, (std::vector<int64_t>{0}));
}

TEST(PopoverGridTest, TheOffloadCardFollowsTheModel) {
    testing::qtTestApplication();
    Rig rig;
    auto m = model(PopoverTileStyle::detail, PopoverFormFactor::portrait);
    rig.apply(m);
    EXPECT_TRUE(rig.grid.offloadCard() == nullptr || !rig.grid.offloadCard()->isVisible());
    m.padOffloadVisible = true;
    rig.apply(m);
    ASSERT_NE(rig.grid.offloadCard(), nullptr);
    EXPECT_TRUE(rig.grid.offloadCard()->isVisible());
    EXPECT_EQ(rig.grid.offloadCard()->width(), 390);
    m.padOffloadVisible = false;
    rig.apply(m);
    EXPECT_FALSE(rig.grid.offloadCard()->isVisible());
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(PopoverGridTest, TheTopicHeaderNamesTheActiveTopicOrThePicker) {
    testing::qtTestApplication();
    struct Case {
        bool pickerOpen;
        const char* header;
        const char* previous;
    };
    const Case cases[] = {
        {false, "Work <b>x</b> && co", "Previous page or session, Page Up"},  // shown literally
        {true, "Topics", "Previous topics"},
    };
    for (const auto& c : cases) {
        Rig rig;
        int topics = 0;
        auto m = model(PopoverTileStyle::mirror, PopoverFormFactor::keypad);
        auto plan = PadLayoutPlanner::plan(m.sessions, 0, PadMode::grid());
        TopicPresentation presentation;
        presentation.active.definition.name = "Work <b>x</b> & co";
        presentation.pickerOpen = c.pickerOpen;
        plan.topics = presentation;
        m.keypadSnapshot = plan;
        auto in = rig.inputs(m);
        in.actions.topics = [&] { ++topics; };
        rig.grid.apply(in);
        rig.grid.show();
        ASSERT_TRUE(rig.grid.topicHeader()->isVisible());
        EXPECT_EQ(rig.grid.topicHeader()->text().toStdString(), c.header);
        EXPECT_EQ(rig.grid.topicHeader()->toolTip(), "Hold to choose a topic");
        EXPECT_EQ(rig.grid.previousArrow()->toolTip().toStdString(), c.previous);
        rig.grid.topicHeader()->click();
        EXPECT_EQ(topics, 1);
    }
}

}  // namespace
}  // namespace vazadar
