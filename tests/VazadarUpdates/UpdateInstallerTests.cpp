#include "VazadarUpdates/Install/UpdateInstaller.hpp"

#include <gtest/gtest.h>

#include "VazadarPlatform/Files/EntryExchange.hpp"
#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

// A folder whose file system exchanges entries: the temp folder, else /dev/shm.
fs::path exchangeCapableFolder(const testing::TempFolder& temp, std::unique_ptr<testing::TempFolder>& fallback) {
    testing::writeFile(temp / "probe-a", "a");
    testing::writeFile(temp / "probe-b", "b");
    if (exchangeEntries(temp / "probe-a", temp / "probe-b")) return temp.path();
    fallback = std::make_unique<testing::TempFolder>("vz-shm");
    const fs::path shm = fs::path("/dev/shm") / fallback->path().filename();
    fs::create_directory(shm);
    return shm;
}

struct InstallFixture : ::testing::Test {
    testing::TempFolder temp{"vz-install"};
    std::unique_ptr<testing::TempFolder> fallback;
    fs::path base = exchangeCapableFolder(temp, fallback);
    fs::path installFolder = base / "Install";
    fs::path installed = installFolder / "Vazadar";
    fs::path cache = base / "Cache";
    fs::path candidate = base / "candidate" / "Vazadar";
    std::string requirement;

    void SetUp() override {
        fs::create_directories(installFolder);
        fs::create_directories(cache);
        fs::permissions(cache, fs::perms(0700));
        testing::makeInstallTree(installed, "1.3.9");
        testing::makeInstallTree(candidate, "1.4.0");
        requirement = *UpdateSigningIdentity::requirement(installed);
    }
    void TearDown() override {
        if (fallback) fs::remove_all(base);
    }
    std::vector<std::string> stages() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(installFolder))
            if (entry.path().filename().string().starts_with(".Vazadar-stage-")) names.push_back(entry.path().filename().string());
        return names;
    }
    UpdateInstaller installer() const { return UpdateInstaller::standard("1.4.0", requirement); }
};

TEST_F(InstallFixture, ExchangesAndUndoesWhenTheNextStepFails) {
    auto failed = installer().replace(candidate, installed, cache, "Vazadar",
                                      [](const fs::path&) -> std::expected<void, UpdateFailure> { return std::unexpected(UpdateError::invalid("relaunch failed")); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), UpdateFailure(UpdateError::invalid("relaunch failed")));
    EXPECT_EQ(AppInfo::read(installed)->version, "1.3.9");
    EXPECT_TRUE(stages().empty());

    fs::path seen;
    auto rollback = installer().replace(candidate, installed, cache, "Vazadar", [&](const fs::path& path) -> std::expected<void, UpdateFailure> {
        seen = path;
        return {};
    });
    ASSERT_TRUE(rollback.has_value()) << UpdateFailure::describeStatusFailure(rollback.error());
    EXPECT_EQ(seen, installed);
    EXPECT_EQ(AppInfo::read(installed)->version, "1.4.0");
    EXPECT_EQ(AppInfo::read(*rollback)->version, "1.3.9");
    EXPECT_TRUE(UpdateSigningIdentity::verifyReplacement(installed, requirement).has_value());
    ASSERT_EQ(stages().size(), 1u);
    UpdateInstaller::removeRollbackCopy(*rollback);
    EXPECT_TRUE(stages().empty());
}

TEST_F(InstallFixture, RefusalsLeaveTheInstallAlone) {
    auto never = [](const fs::path&) -> std::expected<void, UpdateFailure> {
        ADD_FAILURE() << "exchanged";
        return {};
    };
    auto refusal = [&](const fs::path& from, const fs::path& to, const std::string& name, const UpdateInstaller& with) {
        auto result = with.replace(from, to, cache, name, never);
        EXPECT_FALSE(result.has_value());
        return result ? std::string() : UpdateFailure::describeStatusFailure(result.error());
    };
    EXPECT_EQ(refusal(candidate, installed, "Other", installer()), "The installed app cannot be replaced; use the download page");
    fs::create_directory_symlink(installFolder, base / "InstallLink");
    EXPECT_EQ(refusal(candidate, base / "InstallLink" / "Vazadar", "Vazadar", installer()),
              "The installed app cannot be replaced; use the download page");
    auto small = installer();
    small.availableCapacity = [](const fs::path&) -> std::expected<int64_t, UpdateFailure> { return UpdateInstaller::stagingReserve; };
    EXPECT_EQ(refusal(candidate, installed, "Vazadar", small), "Not enough free space to stage replacement app");
    // The candidate of another version fails its check in the stage, which then goes.
    auto wrongVersion = UpdateInstaller::standard("2.0.0", requirement);
    EXPECT_EQ(refusal(candidate, installed, "Vazadar", wrongVersion), "Unexpected app identifier or version");
    // Signed by another key: refused as another signer.
    testing::makeInstallTree(base / "stranger" / "Vazadar", "1.4.0", &testing::otherKey());
    EXPECT_EQ(refusal(base / "stranger" / "Vazadar", installed, "Vazadar", installer()), UpdateError::of(UpdateError::Kind::differentSigningIdentity).description());
    EXPECT_TRUE(stages().empty());
    EXPECT_EQ(AppInfo::read(installed)->version, "1.3.9");
    EXPECT_EQ(UpdateInstaller::swapItems(installed, base / "missing").error(), UpdateFailure(UpdateError::invalid("Atomic replacement failed (errno 2)")));
}

TEST_F(InstallFixture, RemoveRollbackCopyTouchesOnlyStages) {
    fs::create_directories(base / "kept" / "Vazadar");
    UpdateInstaller::removeRollbackCopy(base / "kept" / "Vazadar");
    EXPECT_TRUE(fs::exists(base / "kept" / "Vazadar"));
}

}  // namespace
}  // namespace vazadar
