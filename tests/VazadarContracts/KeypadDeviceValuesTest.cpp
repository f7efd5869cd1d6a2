#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarContracts/Device/DeviceStats.hpp"
#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarContracts/Pad/KeyTravelTiming.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarContracts/Device/KeypadInputEvent.hpp"
#include "VazadarContracts/Pad/PageButton.hpp"
#include "VazadarContracts/Device/SubmitResult.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

TEST(KeypadGeometryTest, KeyRectsFollowTheGrid) {
    struct Case {
        int64_t index;
        double x, y;
    };
    const Case cases[] = {{0, 23, 6},   {1, 181, 6},   {2, 339, 6},   {3, 23, 164}, {4, 181, 164},
                          {5, 339, 164}, {6, 23, 322}, {7, 181, 322}, {8, 339, 322}};
    for (const auto& c : cases) {
        auto rect = KeypadGeometry::keyRect(c.index);
        ASSERT_TRUE(rect) << c.index;
        EXPECT_EQ(*rect, (KeypadGeometry::Rect{c.x, c.y, 118, 118})) << c.index;
    }
}

TEST(KeypadGeometryTest, LastKeyReachesThePanelEdges) {
    auto last = *KeypadGeometry::keyRect(8);
    const auto panel = KeypadGeometry::panelRect;
    EXPECT_EQ(last.x + last.width, 457);
    EXPECT_EQ(last.y + last.height, 440);
    EXPECT_EQ(panel.x + panel.width, 457);
    EXPECT_EQ(panel.y + panel.height, 440);
    EXPECT_EQ(KeypadGeometry::columns * KeypadGeometry::keySize + 2 * (KeypadGeometry::pitch - KeypadGeometry::keySize),
              static_cast<int64_t>(panel.width));
}

TEST(KeypadGeometryTest, IndexOutsideTheNineKeysGivesNoRect) {
    for (int64_t index : {int64_t{-1}, int64_t{9}, int64_t{100}, INT64_MIN, INT64_MAX}) {
        EXPECT_FALSE(KeypadGeometry::keyRect(index)) << index;
    }
}

TEST(KeyTravelTimingTest, HandoverWindowIsComputedNotTheLiteral) {
    EXPECT_EQ(KeyTravelTiming::handoverWindow(), 0.45000000000000007);
    EXPECT_NE(KeyTravelTiming::handoverWindow(), 0.45);
    // A press 0.45 s after a change is still inside the window.
    EXPECT_LT(0.45, KeyTravelTiming::handoverWindow());
}

TEST(DeviceIdentityTest, SupportedKeypad) {
    EXPECT_EQ(DeviceIdentity::supportedProductIDs(), std::vector<uint16_t>{0xC354});
    EXPECT_EQ(DeviceIdentity::mxCreativeKeypad(), (DeviceIdentity{0x046D, 0xC354, "MX Creative Keypad"}));
    EXPECT_NE(DeviceIdentity::mxCreativeKeypad(), (DeviceIdentity{0x046D, 0xC354, "MX Creative Keypad 2"}));
    EXPECT_NE(DeviceIdentity::mxCreativeKeypad(), (DeviceIdentity{0x046D, 0xC355, "MX Creative Keypad"}));
    EXPECT_NE(DeviceIdentity::mxCreativeKeypad(), (DeviceIdentity{0x046E, 0xC354, "MX Creative Keypad"}));
    EXPECT_EQ(DeviceIdentity::vendorUsagePage, 65347);
    EXPECT_EQ(std::hash<DeviceIdentity>{}(DeviceIdentity::mxCreativeKeypad()),
              std::hash<DeviceIdentity>{}(DeviceIdentity{0x046D, 0xC354, "MX Creative Keypad"}));
}

TEST(DeviceStatsTest, ZeroAndLatencyPresence) {
    EXPECT_EQ(DeviceStats::zero(), (DeviceStats{0, 0, 0, 0, 0, std::nullopt}));
    EXPECT_NE(DeviceStats::zero(), (DeviceStats{0, 0, 0, 0, 0, 0.0}));
    EXPECT_EQ((DeviceStats{-0.0, 1, 2, 3, 4, -0.0}), (DeviceStats{0.0, 1, 2, 3, 4, 0.0}));
    EXPECT_EQ(std::hash<DeviceStats>{}(DeviceStats{-0.0, 1, 2, 3, 4, -0.0}),
              std::hash<DeviceStats>{}(DeviceStats{0.0, 1, 2, 3, 4, 0.0}));
    // Every field takes part.
    const DeviceStats base{30, 1, 2, 3, 4, 0.01};
    for (auto change : std::vector<std::function<void(DeviceStats&)>>{
             [](DeviceStats& s) { s.committedFPS = 29; }, [](DeviceStats& s) { s.committedFrames = 9; },
             [](DeviceStats& s) { s.droppedFrames = 9; }, [](DeviceStats& s) { s.rejectedImages = 9; },
             [](DeviceStats& s) { s.retries = 9; }, [](DeviceStats& s) { s.lastAckLatency = 0.02; }}) {
        DeviceStats other = base;
        change(other);
        EXPECT_NE(base, other);
        EXPECT_NE(std::hash<DeviceStats>{}(base), std::hash<DeviceStats>{}(other));
    }
}

TEST(KeyImageTest, EqualityCoversJPEGBytes) {
    const KeyImage a{3, {0xFF, 0xD8, 0x01}, 42};
    EXPECT_EQ(a, (KeyImage{3, {0xFF, 0xD8, 0x01}, 42}));
    EXPECT_EQ(std::hash<KeyImage>{}(a), std::hash<KeyImage>{}(KeyImage{3, {0xFF, 0xD8, 0x01}, 42}));
    EXPECT_NE(a, (KeyImage{3, {0xFF, 0xD8, 0x02}, 42}));
    EXPECT_NE(std::hash<KeyImage>{}(a), std::hash<KeyImage>{}(KeyImage{3, {0xFF, 0xD8, 0x02}, 42}));
    EXPECT_NE(a, (KeyImage{4, {0xFF, 0xD8, 0x01}, 42}));
    EXPECT_NE(a, (KeyImage{3, {0xFF, 0xD8, 0x01}, 43}));
}

TEST(PageButtonTest, RawValuesAndJSON) {
    EXPECT_EQ(fromString<PageButton>("left"), PageButton::left);
    EXPECT_EQ(fromString<PageButton>("right"), PageButton::right);
    EXPECT_EQ(fromString<PageButton>("Left"), std::nullopt);
    EXPECT_EQ(fromString<PageButton>(""), std::nullopt);
    EXPECT_EQ(toString(PageButton::right), "right");

    EXPECT_EQ(encodeJSON(PageButton::left).value(), "\"left\"");
    EXPECT_EQ(decodeJSON<PageButton>("\"right\"").value(), PageButton::right);
    auto bad = decodeJSON<PageButton>("\"up\"");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, DecodeError::Kind::dataCorrupted);
    auto notString = decodeJSON<PageButton>("1");
    ASSERT_FALSE(notString);
    EXPECT_EQ(notString.error().kind, DecodeError::Kind::typeMismatch);
}

TEST(KeypadInputEventTest, CaseAndPayloadDecideEquality) {
    const std::vector<KeypadInputEvent> distinct{
        KeypadInputEvent::keyDown(3),  KeypadInputEvent::keyUp(3),
        KeypadInputEvent::keyDown(4),  KeypadInputEvent::pageDown(PageButton::left),
        KeypadInputEvent::pageDown(PageButton::right), KeypadInputEvent::pageUp(PageButton::left)};
    std::unordered_set<KeypadInputEvent> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    for (size_t i = 0; i < distinct.size(); ++i)
        for (size_t j = 0; j < distinct.size(); ++j) EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << "," << j;
    EXPECT_EQ(KeypadInputEvent::keyDown(3), KeypadInputEvent::keyDown(3));
    EXPECT_EQ(std::hash<KeypadInputEvent>{}(KeypadInputEvent::keyDown(3)),
              std::hash<KeypadInputEvent>{}(KeypadInputEvent::keyDown(3)));
    ASSERT_TRUE(KeypadInputEvent::keyUp(7).as<KeypadInputEvent::KeyUp>());
    EXPECT_EQ(KeypadInputEvent::keyUp(7).as<KeypadInputEvent::KeyUp>()->index, 7);
}

TEST(TakeoverStateTest, OnlySeizedAcceptsImages) {
    EXPECT_TRUE(TakeoverState::seized().isSeized());
    for (const auto& state : {TakeoverState::disconnected(), TakeoverState::released(), TakeoverState::seizing(),
                              TakeoverState::error("The keypad stopped answering.")}) {
        EXPECT_FALSE(state.isSeized());
    }
    EXPECT_EQ(TakeoverState::error("a"), TakeoverState::error("a"));
    EXPECT_NE(TakeoverState::error("a"), TakeoverState::error("b"));
    EXPECT_NE(TakeoverState::seizing(), TakeoverState::seized());
    EXPECT_EQ(TakeoverState::error("a").errorMessage(), "a");
    EXPECT_EQ(TakeoverState::seized().errorMessage(), std::nullopt);
    std::unordered_set<TakeoverState> set{TakeoverState::disconnected(), TakeoverState::released(),
                                          TakeoverState::seizing(),      TakeoverState::seized(),
                                          TakeoverState::error("a"),     TakeoverState::error("b")};
    EXPECT_EQ(set.size(), 6u);
}

TEST(SubmitResultTest, CasesAreDistinct) {
    EXPECT_NE(SubmitResult::accepted, SubmitResult::notReady);
    EXPECT_NE(SubmitResult::droppedBusy, SubmitResult::notReady);
}

}  // namespace
}  // namespace vazadar
