// The release notes the settings' update controls and the menu offer, by the updater's state
// and the release feed's notice.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"

namespace vazadar {
namespace {

TEST(ReleaseOffer, FromTheReadyVersionElseTheNoticesWhenBothAgree) {
    const UpdateState idle{UpdateState::Idle{}};
    const UpdateState ready{UpdateState::Ready{"2.5.0"}};
    const auto notice = [](std::string version, std::optional<std::string> message) {
        return std::optional<BetaUpdateNotice>(BetaUpdateNotice{std::move(version), "https://example.com/d", std::move(message)});
    };
    struct Case {
        const char* name;
        UpdateState state;
        std::optional<BetaUpdateNotice> notice;
        std::optional<WhatsNewOffer> offer;
    };
    const std::vector<Case> cases = {
        {"idle, no notice", idle, std::nullopt, std::nullopt},
        {"idle, notice with a message", idle, notice("2.5.0", "  Faster keys\n"), WhatsNewOffer{"2.5.0", "Faster keys"}},
        {"idle, message only blanks", idle, notice("2.5.0", " \n\t "), std::nullopt},
        {"idle, no message", idle, notice("2.5.0", std::nullopt), std::nullopt},
        {"ready, same version", ready, notice("2.5.0", "Notes"), WhatsNewOffer{"2.5.0", "Notes"}},
        {"ready, another version", ready, notice("2.6.0", "Notes"), std::nullopt},
        {"ready, no notice", ready, std::nullopt, std::nullopt},
        {"checking, notice", UpdateState{UpdateState::Checking{}}, notice("2.5.0", "Notes"), WhatsNewOffer{"2.5.0", "Notes"}},
    };
    for (const auto& c : cases) EXPECT_EQ(releaseOffer(c.state, c.notice), c.offer) << c.name;

    // The menu offers notes only once a release is ready.
    EXPECT_FALSE(PopoverUpdate::make(idle, "2.4.1", notice("2.5.0", "Notes"), {}).whatsNew.has_value());
    EXPECT_EQ(PopoverUpdate::make(ready, "2.4.1", notice("2.5.0", "Notes"), {}).whatsNew,
              (WhatsNewOffer{"2.5.0", "Notes"}));
}

}  // namespace
}  // namespace vazadar
