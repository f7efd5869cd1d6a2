// The road of one install on disk: a signed tree packed as a release, a fresh signed status
// naming it, the immutable snapshot, the unpacked read-only candidate, and the exchange.
#include <gtest/gtest.h>

#include <sstream>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"
#include "VazadarUpdates/Install/UpdateInstaller.hpp"
#include "VazadarUpdates/Release/UpdateReadyOffer.hpp"
#include "VazadarUpdates/Tools/ReleaseTool.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

TEST(UpdateRoadTest, PackSnapshotUnpackVerifyAndExchange) {
    testing::TempFolder temp("vz-road");
    const fs::path installed = temp / "Install" / "Vazadar";
    testing::makeInstallTree(installed, "1.3.9");
    testing::makeInstallTree(temp / "release" / "Vazadar", "1.4.0");
    std::ostringstream out, err;
    ASSERT_EQ(ReleaseTool::run({"pack", (temp / "release" / "Vazadar").string(), (temp / "download.tar.gz").string()}, out, err), 0) << err.str();
    const std::string archive = testing::readFile(temp / "download.tar.gz");

    auto document = testing::releaseDocument("1.4.0");
    document.releaseSHA256 = sha256Hex(archive);
    document.releaseSize = static_cast<int64_t>(archive.size());
    testing::ManualClock clock(testing::unixDate(testing::issuedAtSeconds + 60));
    auto offer = UpdateReadyOffer::make(testing::signedEnvelope(document), testing::releaseKey().publicKey(), "1.3.9", clock.reader());
    ASSERT_TRUE(offer.has_value()) << UpdateFailure::describeStatusFailure(offer.error());

    const UpdateWorkspace workspace{temp / "Cache"};
    ASSERT_TRUE(workspace.prepare().has_value());
    fs::path mount;
    auto snapshot = offer->stage(temp / "download.tar.gz", workspace, [] { return std::expected<void, UpdateFailure>(); },
                                 [&](const fs::path& verified) -> std::expected<void, UpdateFailure> {
                                     auto point = workspace.makeMountPoint();
                                     if (!point) return std::unexpected(point.error());
                                     mount = *point;
                                     if (auto attached = workspace.attachSnapshot(verified, offer->release, mount); !attached) return attached;
                                     return workspace.verifyMount(mount, mount / "Vazadar", "Vazadar");
                                 });
    ASSERT_TRUE(snapshot.has_value()) << UpdateFailure::describeStatusFailure(snapshot.error());
    EXPECT_EQ(testing::permissionsOf(*snapshot), 0400u);
    EXPECT_TRUE(workspace.validateSnapshot(*snapshot).has_value());
    EXPECT_EQ(testing::permissionsOf(mount / "Vazadar" / "bin" / "vazadar"), 0555u);

    const auto requirement = UpdateSigningIdentity::requirement(installed);
    ASSERT_TRUE(requirement.has_value());
    const auto installer = UpdateInstaller::standard("1.4.0", *requirement);
    auto failing = installer.replace(mount / "Vazadar", installed, workspace.root, "Vazadar",
                                     [](const fs::path&) -> std::expected<void, UpdateFailure> { return std::unexpected(UpdateError::invalid("no launch")); });
    ASSERT_FALSE(failing.has_value());
    EXPECT_EQ(AppInfo::read(installed)->version, "1.3.9");
    auto rollback = installer.replace(mount / "Vazadar", installed, workspace.root, "Vazadar",
                                      [](const fs::path&) { return std::expected<void, UpdateFailure>(); });
    ASSERT_TRUE(rollback.has_value()) << UpdateFailure::describeStatusFailure(rollback.error());
    EXPECT_EQ(AppInfo::read(installed)->version, "1.4.0");
    // The staged copy carries the manifest's modes, not the read-only ones of the unpacked tree.
    auto reverified = UpdateSigningIdentity::verifyReplacement(installed, *requirement);
    EXPECT_TRUE(reverified.has_value()) << UpdateFailure::describeStatusFailure(reverified.error());
    UpdateInstaller::removeRollbackCopy(*rollback);

    EXPECT_TRUE(UpdateWorkspace::detach(mount));
    EXPECT_FALSE(fs::exists(mount));
    EXPECT_TRUE(workspace.removeSnapshot(*snapshot).has_value());
    EXPECT_TRUE(workspace.removeSnapshot(*snapshot).has_value());
    EXPECT_EQ(UpdateFailure::describeStatusFailure(workspace.removeSnapshot(workspace.root / "update.tar.gz").error()), "Invalid snapshot cleanup path");
}

TEST(UpdateRoadTest, StagingProvesTheOfferFirstAndCleansUpAfterAFailure) {
    testing::TempFolder temp("vz-stage");
    const std::string archive = "not really an archive";
    testing::writeFile(temp / "download.tar.gz", archive);
    auto document = testing::releaseDocument("1.4.0");
    document.releaseSHA256 = sha256Hex(archive);
    document.releaseSize = static_cast<int64_t>(archive.size());
    testing::ManualClock clock(testing::unixDate(testing::issuedAtSeconds + 23 * 3600));
    auto offer = UpdateReadyOffer::make(testing::signedEnvelope(document), testing::releaseKey().publicKey(), "1.3.9", clock.reader());
    ASSERT_TRUE(offer.has_value());
    const UpdateWorkspace workspace{temp / "Cache"};
    ASSERT_TRUE(workspace.prepare().has_value());
    auto ok = [] { return std::expected<void, UpdateFailure>(); };
    auto handOff = [](const fs::path&) { return std::expected<void, UpdateFailure>(); };
    auto failed = offer->stage(temp / "download.tar.gz", workspace, [] { return std::expected<void, UpdateFailure>(std::unexpect, UpdateError::invalid("after")); }, handOff);
    EXPECT_EQ(failed.error(), UpdateFailure(UpdateError::invalid("after")));
    EXPECT_EQ(workspace.usedBytes(), 0);
    // A corrupt archive is a snapshot like any other; tar refuses it when unpacking.
    auto snapshot = offer->stage(temp / "download.tar.gz", workspace, ok, handOff);
    ASSERT_TRUE(snapshot.has_value());
    auto mount = workspace.makeMountPoint();
    EXPECT_TRUE(UpdateFailure::describeStatusFailure(workspace.attachSnapshot(*snapshot, offer->release, *mount).error()).starts_with("tar failed ("));
    clock.advance(2 * 3600);
    EXPECT_EQ(offer->stage(temp / "download.tar.gz", workspace, ok, handOff).error(),
              UpdateFailure(UpdateError::of(UpdateError::Kind::authorizationExpired)));
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(ReleaseToolTest, SignsTreesAndStatusDocumentsWithAKeyFile) {
    testing::TempFolder temp("vz-tool");
    const auto seed = testing::otherKey().rawPrivate();
    ASSERT_TRUE(seed.has_value());
    testing::writeFile(temp / "release.key", base64Encode(seed->view()) + "\n");
    testing::makeInstallTree(temp / "Vazadar", "1.4.0", nullptr);
    std::ostringstream out, err;
    ASSERT_EQ(ReleaseTool::run({"manifest", (temp / "Vazadar").string(), "--key", (temp / "release.key").string()}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), base64Encode(testing::otherKey().publicKey()) + "\n");
    EXPECT_TRUE(CodeManifest::verify(temp / "Vazadar", testing::otherKey().publicKey()).has_value());

    const std::string payload = R"({"channel":"beta","issuedAt":100,"state":"active","v":1})";
    testing::writeFile(temp / "status.json", payload);
    std::ostringstream envelope;
    ASSERT_EQ(ReleaseTool::run({"sign-status", (temp / "status.json").string(), "--key", (temp / "release.key").string()}, envelope, err), 0);
    auto decoded = BetaStatusCodec::decode(envelope.str(), testing::otherKey().publicKey());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->issuedAt, 100);

    std::ostringstream ignored;
    EXPECT_EQ(ReleaseTool::run({"manifest", (temp / "Vazadar").string()}, ignored, ignored), 2);
    testing::writeFile(temp / "bad.key", "not a key");
    EXPECT_EQ(ReleaseTool::run({"manifest", (temp / "Vazadar").string(), "--key", (temp / "bad.key").string()}, ignored, ignored), 1);
}

}  // namespace
}  // namespace vazadar
