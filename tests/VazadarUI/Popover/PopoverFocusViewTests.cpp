#include "Vazadar/VazadarUI/Popover/PopoverFocusView.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileFeed.hpp"
#include "Vazadar/VazadarApp/Popover/RequestDetailModel.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverFocusRegionView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"
#include "Vazadar/VazadarUI/Popover/SplitRequestCardView.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using Role = PadFocus::Role;

PadImageRef solid(uint8_t r, uint8_t g, uint8_t b, int width = 64, int height = 64) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
    return PadImage::fromRGB(rgb, width, height);
}

// A focus page of `session` with deny on key 6 and allow on key 8.
PadLayout approvalPage(const SessionSnapshot& session) {
    std::vector<KeyContent> keys;
    for (size_t i = 0; i < 9; ++i) {
        FocusPart part = FocusPart::title();
        if (i == 6) part = FocusPart::approveDeny({});
        if (i == 8) part = FocusPart::approveAllow({});
        keys.push_back(KeyContent::focus(session, part));
    }
    return PadLayout(std::move(keys), PadMode::focus(session.uid()));
}

struct Fixture {
    PopoverModel model;
    std::optional<PadFocus> focus;
    std::vector<int64_t> begun, ended, cancelled;
    PopoverActions actions = PopoverActions::inert();

    Fixture(PopoverFormFactor formFactor, SessionSnapshot session) {
        const auto layout = approvalPage(session);
        model.sessions = {session};
        model.layout = PopoverLayoutDescriptor{formFactor, 2.0, 1};
        model.presentedPlan = PadPlan(layout, 0, 1);
        // Tiles for every key but the exit key (0).
        PopoverTileImages tiles;
        for (int64_t key = 1; key < 9; ++key) tiles[key] = solid(200, 40, 40);
        model.detailTiles = tiles;
        focus = PadFocusBuilder::make(layout);
        actions.beginKeyPress = [this](int64_t key) {
            begun.push_back(key);
            return true;
        };
        actions.endKeyPress = [this](int64_t key) { ended.push_back(key); };
        actions.cancelKeyPress = [this](int64_t key) { cancelled.push_back(key); };
    }
};

SessionSnapshot waitingSession() {
    auto s = testing::session("f", 0, SessionActivity::waitingPermission);
    s.messageText = "last message <b>bold</b>";
    return s;
}

TEST(PopoverFocusViewTest, TheExitRegionSitsInsideTheCanvasOnlyInTheKeypadShape) {
    testing::qtTestApplication();
    for (const auto formFactor : popoverFormFactorAllCases) {
        Fixture f(formFactor, waitingSession());
        PopoverPressRegistry presses;
    PopoverFocusView view(presses);
        view.apply(*f.focus, f.model, f.actions, nullptr, 40);
        const auto& g = view.geometry();
        const double s = f.model.layout.backingScale;
        const auto exit = g.region(Role::exit);
        ASSERT_TRUE(exit.has_value()) << toString(formFactor);
        auto* exitView = view.region(exit->key);
        ASSERT_NE(exitView, nullptr);
        const bool keypad = formFactor == PopoverFormFactor::keypad;
        const bool inCanvas = exitView->parentWidget() == view.scrollArea()->widget();
        EXPECT_EQ(inCanvas, keypad) << toString(formFactor);
        const int canvasHeight = view.scrollArea()->widget()->height();
        const double expected = keypad ? g.height / s : exit->y / s - 6;
        EXPECT_NEAR(canvasHeight, expected, 0.51) << toString(formFactor);
        EXPECT_EQ(view.scrollArea()->widget()->width(), static_cast<int>(std::lround(g.width / s)));
        EXPECT_EQ(exitView->accessibleName(), "Back to sessions");
        // Every region is placed at its pixel position over the scale.
        for (const auto& region : g.regions) {
            auto* rv = view.region(region.key);
            ASSERT_NE(rv, nullptr);
            EXPECT_EQ(rv->width(), static_cast<int>(std::lround(region.width / s)));
            if (rv->parentWidget() == view.scrollArea()->widget()) {
                EXPECT_EQ(rv->pos(), QPoint(std::lround(region.x / s), std::lround(region.y / s)));
            }
        }
    }
}

TEST(PopoverFocusViewTest, RegionsPressTheirKeysOnlyWithATile) {
    testing::qtTestApplication();
    Fixture f(PopoverFormFactor::keypad, waitingSession());
    PopoverPressRegistry presses;
    PopoverFocusView view(presses);
    view.apply(*f.focus, f.model, f.actions, nullptr, 40);
    const auto allow = view.geometry().region(Role::allow);
    const auto exit = view.geometry().region(Role::exit);
    ASSERT_TRUE(allow && exit);
    EXPECT_EQ(allow->key, 8);

    auto* allowPress = view.region(allow->key)->pressView();
    EXPECT_TRUE(allowPress->pressEnabled());
    QTest::mousePress(allowPress, Qt::LeftButton, {}, allowPress->rect().center());
    QTest::mouseRelease(allowPress, Qt::LeftButton, {}, allowPress->rect().center());
    EXPECT_EQ(f.begun, (std::vector<int64_t>{8}));
    EXPECT_EQ(f.ended, (std::vector<int64_t>{8}));

    // The exit key has no tile: dark, spoken, not pressable.
    auto* exitPress = view.region(exit->key)->pressView();
    EXPECT_FALSE(exitPress->pressEnabled());
    QTest::mousePress(exitPress, Qt::LeftButton, {}, exitPress->rect().center());
    EXPECT_EQ(f.begun.size(), 1u);
    const QImage shot = view.region(exit->key)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(12, 10, 9));
    // Spoken access taps any key that takes a touch, tile or not.
    std::vector<int64_t> taps;
    f.actions.tapKey = [&](int64_t key) { taps.push_back(key); };
    view.apply(*f.focus, f.model, f.actions, nullptr, 40);
    view.region(exit->key)->accessibilityPress();
    std::optional<PadFocusRegion> untouched;
    for (const auto& region : view.geometry().regions) {
        if (region.touch == PadFocus::Touch::none) untouched = region;
    }
    ASSERT_TRUE(untouched.has_value());
    view.region(untouched->key)->accessibilityPress();
    EXPECT_EQ(taps, (std::vector<int64_t>{exit->key}));
    const QImage tile = view.region(allow->key)->grab().toImage();
    EXPECT_EQ(tile.pixelColor(tile.width() / 2, tile.height() / 2), QColor(200, 40, 40));
}

TEST(PopoverFocusViewTest, RemovingTheViewWhileARegionIsHeldCancelsThatKey) {
    testing::qtTestApplication();
    Fixture f(PopoverFormFactor::keypad, waitingSession());
    PopoverPressRegistry presses;
    auto view = std::make_unique<PopoverFocusView>(presses);
    view->apply(*f.focus, f.model, f.actions, nullptr, 40);
    auto* press = view->region(6)->pressView();
    QTest::mousePress(press, Qt::LeftButton, {}, press->rect().center());
    ASSERT_EQ(f.begun, (std::vector<int64_t>{6}));
    view.reset();
    EXPECT_EQ(f.cancelled, (std::vector<int64_t>{6}));
    EXPECT_TRUE(f.ended.empty());
}

TEST(PopoverFocusViewTest, TheTextRegionShowsTheRequestOrTheLastMessage) {
    testing::qtTestApplication();
    auto question = testing::session("q", 0, SessionActivity::waitingQuestion);
    question.pendingQuestion = PendingQuestionInfo{};
    question.messageText = "not this";
    auto idle = testing::session("i", 0, SessionActivity::idle);
    idle.messageText = "last message <b>bold</b> &amp;";
    auto silent = testing::session("n", 0, SessionActivity::idle);
    struct Case {
        const char* name;
        SessionSnapshot session;
        std::string text;
    };
    const Case cases[] = {
        {"question", question, RequestDetailModel{question}.requestText()},
        {"message", idle, "last message <b>bold</b> &amp;"},
        {"nothing", silent, ""},
    };
    for (const auto& c : cases) {
        Fixture f(PopoverFormFactor::portrait, c.session);
        PopoverPressRegistry presses;
    PopoverFocusView view(presses);
        view.apply(*f.focus, f.model, f.actions, nullptr, 40);
        const auto text = view.geometry().region(Role::text);
        ASSERT_TRUE(text.has_value()) << c.name;
        auto* label = view.region(text->key)->questionLabel();
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text().toStdString(), c.text) << c.name;
        EXPECT_EQ(view.region(text->key)->splitCard(), nullptr) << c.name;
    }
}

TEST(PopoverFocusViewTest, TheKeypadShapeShowsTheSplitCardThatKeepsItsPlaceAcrossApplies) {
    testing::qtTestApplication();
    Fixture f(PopoverFormFactor::keypad, waitingSession());
    PopoverPressRegistry presses;
    PopoverFocusView view(presses);
    view.apply(*f.focus, f.model, f.actions, nullptr, 40);
    const auto text = view.geometry().region(Role::text);
    ASSERT_TRUE(text.has_value());
    auto* card = view.region(text->key)->splitCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(view.region(text->key)->questionLabel(), nullptr);
    view.apply(*f.focus, f.model, f.actions, nullptr, 40);
    EXPECT_EQ(view.region(text->key)->splitCard(), card);
}

TEST(PopoverFocusViewTest, TheFeedsNewestImageReplacesTheModelsTile) {
    testing::qtTestApplication();
    Fixture f(PopoverFormFactor::keypad, waitingSession());
    PopoverTileFeed feed;
    PopoverPressRegistry presses;
    PopoverFocusView view(presses);
    view.apply(*f.focus, f.model, f.actions, &feed, 40);
    auto* allow = view.region(8);
    ASSERT_NE(allow, nullptr);
    PopoverTileImages delivered = *f.model.detailTiles;
    delivered[8] = solid(20, 180, 60);
    feed.update(delivered, 1);
    const QImage shot = allow->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(20, 180, 60));
}

}  // namespace
}  // namespace vazadar
