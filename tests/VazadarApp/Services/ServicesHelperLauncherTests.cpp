// The helper launcher against a temporary install: the real helper started, adopted and
// replaced; stand-ins for a foreign helper of another build and one that never answers.
#include <csignal>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Vazadar/VazadarApp/Services/Client/ServicesHelperLauncher.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/ScriptedServicesPeer.hpp"
#include "tests/support/ServicesHelperFixture.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

class ServicesHelperLauncherTest : public ::testing::Test {
protected:
    std::unique_ptr<ServicesHelperLauncher> launcher(const fs::path& prefix, ServicesHelperLauncher::Timing timing = {}) {
        timing.startWait = testing::neverTimesOut;
        return std::make_unique<ServicesHelperLauncher>(prefix, helper.servicesDirectory(), "0.2.12", timing);
    }
    static std::string check(ServicesHelperLauncher& launcher) {
        return launcher.queue().sync([&] { return launcher.checkAndStart(); });
    }
    static void installScript(ServicesHelperLauncher& launcher) {
        launcher.queue().sync([&] { launcher.installMCPLauncher(); });
    }
    static void writeExecutable(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        testing::writeFile(path, text, fs::perms::owner_all);
    }

    testing::ServicesHelperFixture helper;
};

TEST_F(ServicesHelperLauncherTest, StartsAdoptsAndReplacesAStaleHelper) {
    auto keeper = launcher(helper.prefix());
    EXPECT_EQ(check(*keeper), "helper started");
    EXPECT_EQ(check(*keeper), "helper running");
    EXPECT_EQ(keeper->queue().sync([&] { return keeper->start(); }), "helper starting");

    // The executable replaced after the helper started: stop it, start the new one.
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    fs::last_write_time(helper.helperExecutable(), later);
    const auto before = keeper->queue().sync([&] { return keeper->probe(); });
    ASSERT_TRUE(before.peer);
    EXPECT_EQ(check(*keeper), "replaced stale helper: helper started");
    EXPECT_FALSE(processExists(*before.peer));
    fs::last_write_time(helper.helperExecutable(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(check(*keeper), "helper running");
    EXPECT_TRUE(helper.stopAnswering());
}

TEST_F(ServicesHelperLauncherTest, WithoutAHelperInTheInstallNothingStartsButTheLauncherScriptIsKept) {
    testing::TempFolder install{"vzi"};
    auto keeper = launcher(install.path());
    EXPECT_EQ(check(*keeper), "no bundled helper at " + (install.path() / "libexec/vazadar/vazadar-services").string());
    EXPECT_FALSE(fs::exists(helper.socketPath()));

    const fs::path script = keeper->installedLauncher();
    EXPECT_EQ(script, helper.home() / ".local/share/Vazadar/bin/vazadar-mcp");
    writeExecutable(install / "share/vazadar/vazadar-mcp-launcher.sh",
                    testing::readFile(testing::sourceDir() / "resources/vazadar-mcp-launcher.sh"));
    installScript(*keeper);
    EXPECT_FALSE(fs::exists(script)) << "no MCP server in the install yet";

    writeExecutable(install / "libexec/vazadar/vazadar-mcp", "#!/bin/sh\n");
    installScript(*keeper);
    ASSERT_TRUE(fs::exists(script));
    EXPECT_EQ(testing::readFile(script), "#!/bin/sh\n# Starts the MCP server of the Vazadar install this script was written for.\n"
                                         "exec '" + install.path().string() + "/libexec/vazadar/vazadar-mcp' \"$@\"\n");
    struct stat first {};
    ASSERT_EQ(::stat(script.c_str(), &first), 0);
    EXPECT_EQ(first.st_mode & 07777, 0755u);
    installScript(*keeper);
    struct stat second {};
    ASSERT_EQ(::stat(script.c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino) << "an unchanged script is not written again";

    // A template without exactly one placeholder leaves the script as it was.
    testing::writeFile(install / "share/vazadar/vazadar-mcp-launcher.sh", "@APP_BUNDLE_PATH@ @APP_BUNDLE_PATH@\n");
    installScript(*keeper);
    EXPECT_NE(testing::readFile(script).find("exec '"), std::string::npos);
}

TEST_F(ServicesHelperLauncherTest, AnInstallPathWithAQuoteGetsNoLauncherScript) {
    testing::TempFolder parent{"vzq"};
    const fs::path quoted = parent / "it's";
    writeExecutable(quoted / "libexec/vazadar/vazadar-mcp", "#!/bin/sh\n");
    testing::writeFile(quoted / "share/vazadar/vazadar-mcp-launcher.sh", "exec '@APP_BUNDLE_PATH@/x'\n");
    auto keeper = launcher(quoted);
    installScript(*keeper);
    EXPECT_FALSE(fs::exists(keeper->installedLauncher()));
}

TEST_F(ServicesHelperLauncherTest, AForeignHelperOfAnotherBuildIsLeftAlone) {
    // The answering peer is this test program: not a vazadar-services executable.
    fs::create_directories(helper.servicesDirectory() / "registrations");
    fs::permissions(helper.servicesDirectory(), fs::perms::owner_all);
    testing::writeFile(helper.servicesDirectory() / "registrations/reg_a.json",
                       R"({"id":"reg_a","secret":"s","modules":["native"]})");
    testing::ScriptedServicesPeer peer(helper.socketPath().string(), [](auto& connection) {
        connection.readLine();
        connection.writeLine(R"({"type":"error","code":"protocol_mismatch","message":"handshake refused"})");
    });
    ASSERT_TRUE(peer.listening());
    auto keeper = launcher(helper.prefix());
    EXPECT_EQ(check(*keeper), "a helper of another build is running; not ours to stop");
    EXPECT_EQ(peer.lines().size(), 1u);
}

TEST_F(ServicesHelperLauncherTest, AHelperThatNeverAnswersIsReportedAndKept) {
    testing::TempFolder install{"vzn"};
    writeExecutable(install / "libexec/vazadar/vazadar-services", "#!/bin/sh\nexec sleep 600\n");
    auto keeper = std::make_unique<ServicesHelperLauncher>(install.path(), helper.servicesDirectory(), "0.2.12",
                                                           ServicesHelperLauncher::Timing{.startWait = 0.2});
    EXPECT_EQ(check(*keeper), "helper started; socket not answering yet");
    EXPECT_EQ(check(*keeper), "helper starting");
    auto child = keeper->childProcessID();
    ASSERT_TRUE(child);
    EXPECT_TRUE(signalProcess(*child, SIGTERM));
    EXPECT_TRUE(testing::waitFor([&] { return ChildSpawn::reapIfEnded(*child); }));
}

}  // namespace
}  // namespace vazadar
