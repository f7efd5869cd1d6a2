#include "VazadarUpdates/Helper/UpdateHelperProgram.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarUpdates/Handoff/UpdateAcknowledgementWaits.hpp"
#include "VazadarUpdates/Handoff/UpdateHandoff.hpp"
#include "VazadarUpdates/Handoff/UpdateHandoffArguments.hpp"
#include "VazadarUpdates/Helper/UpdateHelperSurface.hpp"
#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"
#include "VazadarUpdates/Release/UpdateRelease.hpp"
#include "VazadarUpdates/Tools/ReleaseTool.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandardErrorCapture.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

class RecordingSurface : public UpdateHelperSurface {
public:
    std::vector<std::string> calls;
    void showPanel(const std::string& heading) override { calls.push_back("panel " + heading); }
    void hidePanel() override { calls.push_back("hide"); }
    // The helper's own wait between looks, as its event loop would take it.
    void pump(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    void showRestartingLabel() override { restarting = true; }
    void showFailureAlert(const std::string& title, const std::string& text) override { calls.push_back("alert " + title + ": " + text); }
    std::atomic<bool> restarting = false;
};

// An installed signed tree, a candidate release unpacked read-only into the cache, the quit
// acknowledgement of an application that has exited, and the helper's ten entries.
struct HelperFixture : ::testing::Test {
    testing::TempFolder temp{"vz-helper"};
    // The per-user layout under XDG_DATA_HOME = <temp>/data.
    fs::path installed = temp / "data" / "Vazadar" / "Install" / "Vazadar";
    UpdateWorkspace workspace{temp / "data" / "Vazadar" / "Updates" / "Cache"};
    RecordingSurface surface;
    UpdateHelperProgram::Environment environment = UpdateHelperProgram::Environment::standard(surface);
    std::vector<std::string> entries;
    int32_t exitedPID = 0;

    void SetUp() override {
        testing::makeInstallTree(installed, "1.3.9");
        const fs::path release = temp / "release" / "Vazadar";
        testing::makeInstallTree(release, "1.4.0", nullptr);
        // The relaunched program acknowledges its launch.
        testing::writeFile(release / "bin" / "vazadar", "#!/bin/sh\nprintf launched > \"$2\"\n", fs::perms(0755));
        ASSERT_TRUE(CodeManifest::sign(release, testing::releaseKey()).has_value());
        std::ostringstream out, err;
        ASSERT_EQ(ReleaseTool::run({"pack", release.string(), (temp / "download.tar.gz").string()}, out, err), 0);
        const std::string archive = testing::readFile(temp / "download.tar.gz");
        const UpdateRelease verified{"1.4.0", URL::literal(testing::installerURL("1.4.0")), sha256Hex(archive), static_cast<int64_t>(archive.size())};
        ASSERT_TRUE(workspace.prepare().has_value());
        auto snapshot = workspace.makeImmutableSnapshot(temp / "download.tar.gz", verified);
        ASSERT_TRUE(snapshot.has_value());
        auto mount = workspace.makeMountPoint();
        ASSERT_TRUE(workspace.attachSnapshot(*snapshot, verified, *mount).has_value());
        // The application: a process that has exited and been reaped.
        ProcessRunRequest exited;
        exited.executable = "/bin/true";
        auto application = ProcessRunner::runBlocking(exited);
        exitedPID = application->pid;
        const fs::path quit = workspace.root / "released-1";
        ASSERT_TRUE(UpdateQuitAcknowledgement::write(quit, exitedPID).has_value());
        testing::writeFile(workspace.root / "helper-1", "helper", fs::perms(0700));
        UpdateHandoffArguments handoff{workspace.root / "helper-1", exitedPID, *mount / "Vazadar", installed, "1.4.0", *mount,
                                       workspace.root / "launched-1", *UpdateSigningIdentity::requirement(installed), *snapshot, quit};
        entries = handoff.entries();
        environment.installedAppPath = installed;
        environment.openDownloadPage = [this] { surface.calls.push_back("download page"); };
        environment.quitAttempts = 3;
        environment.launchAttempts = 300;
    }
    int run() {
        int status = -1;
        log = testing::captureStandardError([&] { status = UpdateHelperProgram::run(entries, environment); });
        return status;
    }
    std::string log;
};

TEST_F(HelperFixture, InstallsRelaunchesAndCleansUp) {
    ASSERT_EQ(run(), 0) << log;
    EXPECT_EQ(AppInfo::read(installed)->version, "1.4.0");
    EXPECT_TRUE(surface.restarting);
    for (const char* gone : {"launched-1", "released-1", "helper-1"}) EXPECT_FALSE(fs::exists(workspace.root / gone)) << gone;
    EXPECT_FALSE(fs::exists(entries[5]));
    EXPECT_FALSE(fs::exists(entries[8]));
    for (const auto& entry : fs::directory_iterator(installed.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".Vazadar-stage-")) << entry.path();
    EXPECT_NE(log.find("vazadar: update: install finished; replacement app acknowledged launch\n"), std::string::npos) << log;
}

TEST_F(HelperFixture, FailuresKeepOrRestoreThePreviousTree) {
    struct Case {
        const char* name;
        std::function<void(HelperFixture&)> change;
        std::string text;
        std::string installedVersion;
    };
    const Case cases[] = {
        {"wrong installed path", [](auto& f) { f.environment.installedAppPath = f.temp / "Elsewhere" / "Vazadar"; }, "Invalid updater handoff paths", "1.3.9"},
        {"marker through a link",
         [](auto& f) {
             fs::create_directory_symlink(f.workspace.root, f.temp / "CacheLink");
             f.entries[9] = (f.temp / "CacheLink" / "released-1").string();
         },
         "Invalid updater handoff paths", "1.3.9"},
        {"marker bytes differ", [](auto& f) { testing::writeFile(f.workspace.root / "released-1", "released:" + std::to_string(f.exitedPID) + "\n"); },
         "Vazadar did not release the keypad and quit; installation cancelled", "1.3.9"},
        {"still running", [](auto& f) { f.environment.isRunning = [](int32_t) { return true; }; },
         "Vazadar did not release the keypad and quit; installation cancelled", "1.3.9"},
        {"identity differs", [](auto& f) { ASSERT_TRUE(CodeManifest::sign(f.installed, testing::otherKey()).has_value()); },
         UpdateError::of(UpdateError::Kind::unstableIdentity).description(), "1.3.9"},
        {"relaunch fails",
         [](auto& f) {
             f.environment.relaunch = [](const fs::path&, const fs::path&) -> std::expected<void, UpdateFailure> {
                 return std::unexpected(UpdateError::invalid("vazadar failed to start (errno 2)"));
             };
         },
         "vazadar failed to start (errno 2)", "1.3.9"},
        {"no acknowledgement",
         [](auto& f) {
             f.environment.launchAttempts = 3;
             f.environment.relaunch = [](const fs::path&, const fs::path&) { return std::expected<void, UpdateFailure>(); };
         },
         "Updated app did not acknowledge launch. Previous app retained at ", "1.4.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row on a fresh fixture of its own.
        struct Row : HelperFixture {
            void TestBody() override {}
        } row;
        row.SetUp();
        c.change(row);
        EXPECT_EQ(row.run(), 1) << row.log;
        EXPECT_EQ(AppInfo::read(row.installed)->version, c.installedVersion);
        const std::string failure = testing::readFile(row.workspace.root.parent_path() / "failure.txt");
        EXPECT_TRUE(failure.starts_with("Update failed: " + c.text)) << failure;
        ASSERT_FALSE(row.surface.calls.empty());
        EXPECT_TRUE(row.surface.calls.back().starts_with("alert Vazadar update failed: " + c.text)) << row.surface.calls.back();
        EXPECT_TRUE(row.surface.calls.back().ends_with("\nUse the download page to update manually. Your previous bundle has been retained."));
        EXPECT_NE(std::find(row.surface.calls.begin(), row.surface.calls.end(), "download page"), row.surface.calls.end());
        EXPECT_NE(row.log.find("vazadar: update: install failed because " + c.text), std::string::npos) << row.log;
    }
}

TEST_F(HelperFixture, ARefusedCommandLineTouchesNothing) {
    entries.pop_back();
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(log, "vazadar: update: helper refused because handoff arguments are invalid\n");
    EXPECT_TRUE(surface.calls.empty());
    EXPECT_TRUE(fs::exists(workspace.root / "released-1"));
    EXPECT_FALSE(fs::exists(workspace.root.parent_path() / "failure.txt"));
    EXPECT_EQ(AppInfo::read(installed)->version, "1.3.9");
}

// The real program, offscreen, as the application starts it.
std::expected<ProcessOutput, ProcessRunnerError> runHelperProgram(const HelperFixture& f, const std::vector<std::string>& entries) {
    // Started as the application starts it: a copy named helper-<…> in the cache.
    const fs::path copy = entries[0];
    fs::remove(copy);
    fs::copy_file(testing::updateHelperProgram(), copy);
    fs::permissions(copy, fs::perms(0700));
    ProcessRunRequest request;
    request.executable = copy;
    request.arguments.assign(entries.begin() + 1, entries.end());
    request.environment = std::map<std::string, std::string>{{"HOME", f.temp.string()},
                                                             {"XDG_DATA_HOME", (f.temp / "data").string()},
                                                             {"QT_QPA_PLATFORM", "offscreen"},
                                                             {"PATH", "/usr/bin:/bin"}};
    request.timeout = 120;
    return ProcessRunner::runBlocking(request);
}

TEST_F(HelperFixture, TheProgramInstallsRefusesAndFails) {
    auto refused = entries;
    refused[1] = "1";
    auto status = runHelperProgram(*this, refused);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->status, 2) << status->stderr;
    EXPECT_TRUE(fs::exists(workspace.root / "released-1"));

    auto installedStatus = runHelperProgram(*this, entries);
    ASSERT_TRUE(installedStatus.has_value());
    EXPECT_EQ(installedStatus->status, 0) << installedStatus->stderr;
    EXPECT_EQ(AppInfo::read(installed)->version, "1.4.0");
    for (const char* gone : {"launched-1", "released-1", "helper-1"}) EXPECT_FALSE(fs::exists(workspace.root / gone)) << gone;

    // Run again over the new tree: its identity is no longer the one handed over.
    struct Row : HelperFixture {
        void TestBody() override {}
    } row;
    row.SetUp();
    ASSERT_TRUE(CodeManifest::sign(row.installed, testing::otherKey()).has_value());
    auto failed = runHelperProgram(row, row.entries);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->status, 1) << failed->stderr;
    EXPECT_EQ(AppInfo::read(row.installed)->version, "1.3.9");
    EXPECT_TRUE(testing::readFile(row.workspace.root.parent_path() / "failure.txt").starts_with("Update failed: "));
    EXPECT_NE(failed->stderr.find("vazadar: Vazadar update failed: "), std::string::npos) << failed->stderr;
}

TEST_F(HelperFixture, TheApplicationHandsOverToACopyOfTheHelper) {
    fs::remove(workspace.root / "released-1");
    fs::remove(workspace.root / "helper-1");
    bool released = false;
    UpdateHandoff::Request request{testing::updateHelperProgram(), exitedPID, entries[2], installed, "1.4.0", entries[5],
                                   *UpdateSigningIdentity::requirement(installed), entries[8], [&]() -> std::expected<void, UpdateFailure> {
                                       released = true;
                                       return {};
                                   }};
    // The helper inherits this environment: point it at the test's install folder.
    testing::ScopedEnvironment data("XDG_DATA_HOME", (temp / "data").string());
    testing::ScopedEnvironment display("QT_QPA_PLATFORM", "offscreen");
    std::string log;
    std::expected<int32_t, UpdateFailure> helper = std::unexpected(UpdateError{});
    log = testing::captureStandardError([&] { helper = UpdateHandoff::start(request, workspace); });
    ASSERT_TRUE(helper.has_value()) << UpdateFailure::describeStatusFailure(helper.error());
    EXPECT_TRUE(released);
    EXPECT_EQ(log, "vazadar: update: install handed to helper v1.4.0\n");
    int status = 0;
    ASSERT_EQ(::waitpid(*helper, &status, 0), *helper);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(AppInfo::read(installed)->version, "1.4.0");
    for (const auto& entry : fs::directory_iterator(workspace.root)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("helper-") || name.starts_with("released-") || name.starts_with("launched-")) << name;
    }

    // A command line the helper would refuse never leaves the application.
    request.applicationPID = 1;
    released = false;
    EXPECT_EQ(UpdateHandoff::start(request, workspace).error(), UpdateFailure(UpdateError::invalid("Invalid updater handoff arguments")));
    EXPECT_FALSE(released);
}

}  // namespace
}  // namespace vazadar
