#include "VazadarUpdates/Release/UpdateRelease.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::issuedAtSeconds;
using testing::releaseDocument;
using testing::unixDate;

UpdateFailure failureOf(const auto& result) {
    EXPECT_FALSE(result.has_value());
    return result ? UpdateFailure(UpdateError{}) : UpdateFailure(result.error());
}

const UpdateFailure expired = UpdateError::of(UpdateError::Kind::authorizationExpired);

TEST(UpdateReleaseTest, FreshnessWindowIsInclusiveAndNotAfterExclusive) {
    const auto envelope = testing::signedEnvelope(releaseDocument());
    const std::string key = testing::releaseKey().publicKey();
    const double issued = static_cast<double>(issuedAtSeconds);
    struct Case {
        double now;
        bool fresh;
    };
    const Case cases[] = {{issued - 300, true}, {issued + 86400, true}, {issued, true},           {issued - 300.5, false},
                          {issued - 301, false}, {issued + 86400.5, false}, {issued + 86401, false}};
    for (const auto& c : cases) {
        auto status = UpdateRelease::freshStatus(envelope, key, unixDate(c.now));
        EXPECT_EQ(status.has_value(), c.fresh) << c.now - issued;
        if (!c.fresh && !status) {
            EXPECT_EQ(status.error(), expired);
        }
    }
    auto bounded = releaseDocument();
    bounded.notAfter = issuedAtSeconds + 10;
    const auto boundedEnvelope = testing::signedEnvelope(bounded);
    EXPECT_TRUE(UpdateRelease::freshStatus(boundedEnvelope, key, unixDate(issued + 9.999)).has_value());
    EXPECT_EQ(failureOf(UpdateRelease::freshStatus(boundedEnvelope, key, unixDate(issued + 10))), expired);
    // The codec's errors pass through before the clock is looked at.
    EXPECT_EQ(failureOf(UpdateRelease::freshStatus(envelope, testing::otherKey().publicKey(), unixDate(issued))),
              UpdateFailure(BetaStatusError::of(BetaStatusError::Kind::badSignature)));
}

TEST(UpdateReleaseTest, DerivesOnlyANewerProductionReleaseOfTheServiceHost) {
    const auto& channel = UpdateChannel::standard();
    const std::string production = "Installer must be a production release from updates.vazadar.test/download";
    const std::string metadata = "Update metadata is missing or invalid";
    struct Case {
        const char* name;
        std::function<void(BetaStatusDocument&)> change;
        std::string running;
        std::string refusal;  // empty: a release results
    };
    const std::string base = testing::installerURL("1.4.0");
    const Case cases[] = {
        {"newer release", [](auto&) {}, "1.3.9", ""},
        {"candidate running", [](auto&) {}, "1.4.0-rc2", ""},
        {"running is not a release", [](auto&) {}, "dev-build", "Running app version is not a release or release candidate"},
        {"no URL", [](auto& d) { d.downloadURL.reset(); }, "1.3.9", metadata},
        {"upper-case digest", [](auto& d) { d.releaseSHA256 = std::string(64, 'A'); }, "1.3.9", metadata},
        {"63-digit digest", [](auto& d) { d.releaseSHA256 = std::string(63, 'a'); }, "1.3.9", metadata},
        {"65-digit digest", [](auto& d) { d.releaseSHA256 = std::string(65, 'a'); }, "1.3.9", metadata},
        {"no digest", [](auto& d) { d.releaseSHA256.reset(); }, "1.3.9", metadata},
        {"size 0", [](auto& d) { d.releaseSize = 0; }, "1.3.9", metadata},
        {"size over 128 MiB", [](auto& d) { d.releaseSize = 134217729; }, "1.3.9", metadata},
        {"size exactly 128 MiB", [](auto& d) { d.releaseSize = 134217728; }, "1.3.9", ""},
        {"a zip", [](auto& d) { d.downloadURL = "https://updates.vazadar.test/download/x/Vazadar-1.4.0.zip"; }, "1.3.9", "Unexpected installer URL"},
        {"a Mac disk image", [](auto& d) { d.downloadURL = "https://updates.vazadar.test/download/Vazadar-1.4.0.dmg"; }, "1.3.9",
         "Unexpected installer URL"},
        {"candidate file", [](auto& d) { d.downloadURL = testing::installerURL("1.4.0-rc1"); }, "1.3.9", production},
        {"two-part version", [](auto& d) { d.downloadURL = testing::installerURL("1.4"); }, "1.3.9", production},
        {"query appended", [base](auto& d) { d.downloadURL = base + "?x=1"; }, "1.3.9", production},
        {"trailing slash", [base](auto& d) { d.downloadURL = base + "/"; }, "1.3.9", production},
        {"plain http", [base](auto& d) { d.downloadURL = "http" + base.substr(5); }, "1.3.9", production},
        {"another host", [](auto& d) { d.downloadURL = "https://elsewhere.test/download/linux-x/Vazadar-1.4.0.tar.gz"; }, "1.3.9", production},
    };
    for (const auto& c : cases) {
        auto document = releaseDocument("1.4.0");
        c.change(document);
        auto release = UpdateRelease::make(document, c.running, channel);
        if (c.refusal.empty()) {
            ASSERT_TRUE(release.has_value()) << c.name << ": " << release.error().description();
            ASSERT_TRUE(release->has_value()) << c.name;
            EXPECT_EQ((*release)->version, "1.4.0");
            EXPECT_EQ((*release)->url.absoluteString, base);
        } else {
            ASSERT_FALSE(release.has_value()) << c.name;
            EXPECT_EQ(release.error().description(), c.refusal) << c.name;
        }
    }
    auto same = UpdateRelease::make(releaseDocument("1.4.0"), "1.4.0", channel);
    ASSERT_TRUE(same.has_value());
    EXPECT_FALSE(same->has_value());
    auto newer = UpdateRelease::newerRelease(testing::signedEnvelope(releaseDocument("1.4.0")), testing::releaseKey().publicKey(), "1.4.0",
                                             unixDate(issuedAtSeconds), channel);
    EXPECT_EQ(failureOf(newer), UpdateFailure(UpdateError::invalid("Installer must be a newer release from updates.vazadar.test")));
}

TEST(UpdateReleaseTest, InstallerMustBeExactlyTheFile) {
    testing::TempFolder folder("vz-release");
    const std::string bytes(3 * UpdateRelease::chunkBytes + 17, 'v');
    const UpdateRelease release{"1.4.0", URL::literal(testing::installerURL("1.4.0")), sha256Hex(bytes), static_cast<int64_t>(bytes.size())};
    testing::writeFile(folder / "good", bytes);
    EXPECT_TRUE(release.verifyInstaller(folder / "good").has_value());

    testing::writeFile(folder / "longer", bytes + "x");
    testing::writeFile(folder / "shorter", bytes.substr(1));
    auto changed = bytes;
    changed[5] = 'w';
    testing::writeFile(folder / "changed", changed);
    std::filesystem::create_symlink(folder / "good", folder / "link");
    std::filesystem::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"longer", "Installer size mismatch"},   {"shorter", "Installer size mismatch"}, {"changed", "Installer SHA-256 mismatch"},
        {"link", "Installer is not a regular file"}, {"folder", "Installer is not a regular file"}, {"fifo", "Installer is not a regular file"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(release.verifyInstaller(folder / c.name)), UpdateFailure(UpdateError::invalid(c.text))) << c.name;
    EXPECT_EQ(failureOf(release.verifyInstaller(folder / "missing")), UpdateFailure(SystemFailure{"errno", ENOENT}));
}

TEST(UpdateReleaseTest, AppIdentityMustMatchTheChannel) {
    const auto& channel = UpdateChannel::standard();
    EXPECT_TRUE(UpdateRelease::checkAppIdentity(channel.bundleIdentifier, "1.4.0", "1.4.0", channel).has_value());
    const UpdateError refused = UpdateError::invalid("Unexpected app identifier or version");
    EXPECT_EQ(UpdateRelease::checkAppIdentity(std::nullopt, "1.4.0", "1.4.0", channel).error(), refused);
    EXPECT_EQ(UpdateRelease::checkAppIdentity("other.app", "1.4.0", "1.4.0", channel).error(), refused);
    EXPECT_EQ(UpdateRelease::checkAppIdentity(channel.bundleIdentifier, std::nullopt, "1.4.0", channel).error(), refused);
    EXPECT_EQ(UpdateRelease::checkAppIdentity(channel.bundleIdentifier, "1.4.1", "1.4.0", channel).error(), refused);
}

}  // namespace
}  // namespace vazadar
