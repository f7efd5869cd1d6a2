#include "VazadarUpdates/Channel/UpdateChannel.hpp"

#include <gtest/gtest.h>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"

namespace vazadar {
namespace {

TEST(UpdateChannelTest, StandardChannelOfTheServiceHost) {
    const auto& channel = UpdateChannel::standard();
    const std::string platform(UpdateChannel::platformName());
    ASSERT_TRUE(platform.starts_with("linux-"));
    EXPECT_EQ(channel.statusURL.absoluteString, "https://updates.vazadar.test/beta/" + platform + "/status.json");
    EXPECT_EQ(channel.bundleIdentifier, "com.vazadar.app");
    EXPECT_FALSE(channel.notifyOnly);
    EXPECT_EQ(channel.appBundleName, "Vazadar");
    EXPECT_EQ(channel.acceptedEnvelopeKey, "vazadar.updates.acceptedEnvelope");
    EXPECT_EQ(channel.installedAppPath(), AppPaths::applicationSupport() / "Install" / "Vazadar");
    EXPECT_EQ(UpdateChannel::installerURLPrefix(), "https://updates.vazadar.test/download/" + platform + "/Vazadar-");
    auto notifying = channel;
    notifying.notifyOnly = true;
    EXPECT_NE(notifying, channel);
    EXPECT_EQ(UpdateChannel::standard(), channel);
}

TEST(BetaUpdateNoticeTest, OffersANewerInstallerToZeroVersions) {
    const auto document = testing::releaseDocument("0.9.0");
    const auto notice = BetaUpdateNotice::make(document, "0.8.2");
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(*notice, (BetaUpdateNotice{"0.9.0", "https://updates.vazadar.test/download", "Faster keys"}));
    EXPECT_EQ(notice->availabilityText(), "Vazadar 0.9.0 is available");

    struct Case {
        const char* name;
        std::function<void(BetaStatusDocument&)> change;
        const char* running;
    };
    const Case cases[] = {
        {"update required", [](auto& d) { d.state = BetaServerState::updateRequired; }, "0.8.2"},
        {"running 1.x", [](auto&) {}, "1.0.0"},
        {"running not a version", [](auto&) {}, "dev"},
        {"same version", [](auto&) {}, "0.9.0"},
        {"older offered", [](auto&) {}, "0.9.1"},
        {"a folder", [](auto& d) { d.downloadURL = *d.downloadURL + "/"; }, "0.8.2"},
        {"not an installer", [](auto& d) { d.downloadURL = "https://x.test/download/Vazadar-0.9.0.dmg"; }, "0.8.2"},
        {"no version", [](auto& d) { d.downloadURL = "https://x.test/download/Vazadar-0.9.tar.gz"; }, "0.8.2"},
        {"no URL", [](auto& d) { d.downloadURL.reset(); }, "0.8.2"},
    };
    for (const auto& c : cases) {
        auto changed = document;
        c.change(changed);
        EXPECT_FALSE(BetaUpdateNotice::make(changed, c.running).has_value()) << c.name;
    }
    auto blank = document;
    blank.message = " \n ";
    EXPECT_EQ(BetaUpdateNotice::make(blank, "0.8.2")->message, std::nullopt);
}

}  // namespace
}  // namespace vazadar
