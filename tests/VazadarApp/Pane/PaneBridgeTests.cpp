#include <gtest/gtest.h>

#include <map>

#include "Vazadar/VazadarApp/Pane/PaneDecisionGuard.hpp"
#include "Vazadar/VazadarApp/Pane/PaneFrameBuilder.hpp"
#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

TEST(PaneFrameBuilder, LandscapeGridTilesAndLayoutFollowTheFormFactor) {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    PopoverPaneOutput output;
    output.layout = PopoverLayoutDescriptor{PopoverFormFactor::landscape, 2.0, 0};
    output.map = "m";
    for (int64_t key = 0; key < 9; ++key) output.tiles.push_back({key, bytes("j" + std::to_string(key))});
    output.tiles.push_back({3, bytes("later")});
    output.tiles.push_back({9, bytes("out of range")});
    const auto frame = PaneFrameBuilder::frame(output, true);
    EXPECT_EQ(frame.layout.columns, 4);
    EXPECT_EQ(frame.layout.focusCanvasWidth, 588);
    EXPECT_EQ(frame.layout.focusCanvasHeight, 332);
    EXPECT_EQ(frame.layout.formFactor, "landscape");
    EXPECT_EQ(frame.tiles.at(0), (PaneTileData{"j0", 285, 256}));
    EXPECT_EQ(frame.tiles.at(8), (PaneTileData{"j8", 1176, 128}));
    EXPECT_EQ(frame.tiles.at(3).jpeg, "later");
    EXPECT_FALSE(frame.tiles.contains(9));
    EXPECT_EQ(frame.epochKey, "m#landscape");
    EXPECT_EQ(frame.mode, "grid");
    EXPECT_TRUE(frame.takeoverActive);
}

TEST(PaneFrameBuilder, FocusRegionsBecomeFractionalHitBoxesWithoutTouchlessOnes) {
    PadFocusGeometry geometry;
    geometry.width = 588;
    geometry.height = 324;
    geometry.regions = {
        PadFocusRegion::make(PadFocus::Role::header, 4, PadFocus::Touch::none, 0, 0, 588, 100),
        PadFocusRegion::make(PadFocus::Role::deny, 6, PadFocus::Touch::tap, 0, 162, 294, 162),
        PadFocusRegion::make(PadFocus::Role::allow, 8, PadFocus::Touch::hold, 294, 162, 294, 162),
        PadFocusRegion::make(PadFocus::Role::exit, 0, PadFocus::Touch::tap, 0, 0, 10, 10),
    };
    const auto rects = PaneFrameBuilder::focusRects(geometry);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (PaneFocusRect{"deny-6", 6, "deny", "tap", "Deny", 0, 0.5, 0.5, 0.5}));
    EXPECT_EQ(rects[1], (PaneFocusRect{"allow-8", 8, "allow", "hold", "Allow", 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(rects[2].id, "back-0");
    EXPECT_EQ(rects[2].label, "Back");
}

TEST(PaneDecisionGuard, OnlyTheAgentAndItsDescendantsAreRefused) {
    // 50 → 40 → 30 (agent) → 20 → 1; 60 → 1; 70 loops onto itself.
    const std::map<int32_t, int32_t> parents{{50, 40}, {40, 30}, {30, 20}, {20, 1}, {60, 1}, {70, 70}};
    const auto parentOf = [&](int32_t pid) -> std::optional<int32_t> {
        auto it = parents.find(pid);
        if (it == parents.end()) return std::nullopt;
        return it->second;
    };
    struct Case {
        int32_t peer, agent;
        bool refused;
    };
    for (const auto& c : {Case{50, 30, true}, Case{30, 30, true}, Case{20, 30, false}, Case{60, 30, false},
                          Case{70, 30, false}, Case{99, 30, false}, Case{50, 1, false}}) {
        EXPECT_EQ(PaneDecisionGuard::descendsFrom(c.peer, c.agent, parentOf), c.refused) << c.peer << " of " << c.agent;
    }
    // A chain longer than the walk is not followed to its end.
    const auto deep = [](int32_t pid) -> std::optional<int32_t> { return pid - 1; };
    EXPECT_TRUE(PaneDecisionGuard::descendsFrom(1000 + PaneDecisionGuard::maxAncestorSteps, 1000, deep));
    EXPECT_FALSE(PaneDecisionGuard::descendsFrom(1001 + PaneDecisionGuard::maxAncestorSteps, 1000, deep));
}

class PaneInputOnTheController : public ::testing::Test {
protected:
    PaneInputOnTheController()
        : rig([this](AppController::TestConfiguration& test) {
              test.paneEndpoint = PaneEndpointPaths{(folder / "pane.sock").string(), folder / "pane-endpoint.json", std::nullopt};
          }) {}

    PaneInputCommand command(PaneInputCommand::Kind kind) {
        PaneInputCommand c;
        c.epoch = rig.controller().paneBridge()->server().currentEpoch();
        c.kind = kind;
        return c;
    }

    testing::TempFolder folder{"pb"};
    testing::KeyActionRig rig;
};

TEST_F(PaneInputOnTheController, CommandsTheDecoderNeverPassesStillAnswerAsTheirOwnErrors) {
    auto& controller = rig.start();
    using K = PaneInputCommand::Kind;
    auto key = command(K::key);
    key.key = 9;
    auto noKey = command(K::key);
    auto settings = command(K::openSettings);
    auto tap = command(K::focusTap);
    tap.x = 0.5;
    auto stale = command(K::back);
    stale.epoch += 5;
    struct Case {
        const char* name;
        PaneInputCommand command;
        PaneInputResult expected;
    };
    const uint64_t epoch = controller.paneBridge()->server().currentEpoch();
    for (const auto& c : {Case{"key 9", key, PaneInputResult::error("invalid_key")},
                          Case{"no key", noKey, PaneInputResult::error("invalid_key")},
                          Case{"no target", settings, PaneInputResult::error("invalid_target")},
                          Case{"no y", tap, PaneInputResult::error("missing_coordinates")},
                          Case{"old epoch", stale, PaneInputResult::staleEpoch(epoch)}}) {
        EXPECT_EQ(controller.applyPaneInput(c.command), c.expected) << c.name;
    }
    // A focus tap while the pad shows the grid is stale; an allow with nothing shown anywhere goes nowhere.
    tap.y = 0.5;
    EXPECT_EQ(controller.applyPaneInput(tap), PaneInputResult::staleEpoch(epoch));
    EXPECT_EQ(controller.padMode(), PadMode::grid());
}

TEST_F(PaneInputOnTheController, DecisionsOnARequestNoPaneFrameShowedAreStale) {
    auto& controller = rig.start();
    auto hook = rig.hold(testing::bashRequest("nothing-shown"));
    auto session = rig.waiting("nothing-shown", SessionActivity::waitingPermission);
    ASSERT_TRUE(session && rig.focus(*session));
    const uint64_t epoch = controller.paneBridge()->server().currentEpoch();
    auto allow = command(PaneInputCommand::Kind::key);
    allow.key = 8;
    allow.event = PaneInputCommand::Event::longPress;
    // The pad shows a request but no pane frame presented it.
    EXPECT_EQ(controller.applyPaneInput(allow), PaneInputResult::staleEpoch(epoch));
    auto deny = command(PaneInputCommand::Kind::key);
    deny.key = 6;
    EXPECT_EQ(controller.applyPaneInput(deny), PaneInputResult::staleEpoch(epoch));
    // Nothing was handed on: the keypad's deny is what the agent gets.
    rig.press({6});
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "deny");
}

}  // namespace
}  // namespace vazadar
