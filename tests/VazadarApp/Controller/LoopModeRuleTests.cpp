#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/LoopModeRule.hpp"

using namespace vazadar;

namespace {

PhonePadStatus phones(int64_t connected, bool stateWanted = false, std::vector<PadTileLayout> layouts = {}) {
    PhonePadStatus status;
    status.connected = connected;
    status.stateWanted = stateWanted;
    status.layouts = std::move(layouts);
    return status;
}

}  // namespace

TEST(LoopModeRule, TheFirstRuleThatYieldsAModeWins) {
    struct Case {
        const char* name;
        LoopModeRule rule;
        FrameLoopMode want;
    };
    auto driving = [] {
        LoopModeRule r;
        r.seized = true;
        r.wantsTakeover = true;
        return r;
    };
    auto with = [](LoopModeRule r, auto change) {
        change(r);
        return r;
    };
    const auto suspendedAway = with(driving(), [](LoopModeRule& r) {
        r.keysWhileAway = KeysWhileAway::suspended;
        r.awayEnabled = true;
    });
    const Case cases[] = {
        {"seized and wanted", driving(), FrameLoopMode::drive},
        {"seized, not wanted", with(driving(), [](auto& r) { r.wantsTakeover = false; }), FrameLoopMode::planOnly},
        {"wanted, not seized", with(driving(), [](auto& r) { r.seized = false; }), FrameLoopMode::planOnly},
        {"suspended away, no phone", suspendedAway, FrameLoopMode::drive},
        {"suspended away, phone wants images", with(suspendedAway, [](auto& r) { r.phones = phones(1); }),
         FrameLoopMode::phoneOnly},
        {"suspended away, phone wants state, popover",
         with(suspendedAway, [](auto& r) {
             r.phones = phones(1, true);
             r.popoverVisible = true;
         }),
         FrameLoopMode::previewOnly},
        {"suspended away, phone wants state", with(suspendedAway, [](auto& r) { r.phones = phones(1, true); }),
         FrameLoopMode::planOnly},
        {"suspended without Away, phone connected", with(driving(), [](auto& r) {
             r.keysWhileAway = KeysWhileAway::suspended;
             r.phones = phones(1);
         }),
         FrameLoopMode::drive},
        {"phone with layouts", with({}, [](auto& r) { r.phones = phones(1, false, {PadTileLayout::standard}); }),
         FrameLoopMode::phoneOnly},
        {"phone wanting state only", with({}, [](auto& r) { r.phones = phones(2, true); }), FrameLoopMode::planOnly},
        {"layouts but no phone", with({}, [](auto& r) { r.phones = phones(0, false, {PadTileLayout::standard}); }),
         FrameLoopMode::planOnly},
        {"preview client", with({}, [](auto& r) { r.previewClients = 1; }), FrameLoopMode::previewOnly},
        {"popover visible", with({}, [](auto& r) { r.popoverVisible = true; }), FrameLoopMode::previewOnly},
        {"live pane", with({}, [](auto& r) { r.paneDemand = PaneDemandMode::live(5); }), FrameLoopMode::previewOnly},
        {"pane on state change", with({}, [](auto& r) { r.paneDemand = PaneDemandMode::onStateChange(); }),
         FrameLoopMode::planOnly},
        {"nothing", LoopModeRule{}, FrameLoopMode::planOnly},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule.mode(), c.want) << c.name;
}
