// The language server found in a real process tree: a stand-in app (a copy of bash at the
// configured app path) runs stand-in servers from its install folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestionEndpoint.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::TempFolder;

const std::string token = "0f0e0d0c-0b0a-4908-8706-050403020100";

std::string serverCommand(const std::string& extra) {
    return "\"$0\" --standalone --override_ide_name antigravity --subclient_type hub --override_ide_version 1.2.3 "
           "--app_data_dir antigravity " +
           extra;
}

class AntigravityDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(install / "resources" / "bin");
        fs::create_directories(install / "resources" / "app");
        fs::copy_file("/bin/bash", install / "antigravity");
        fs::copy_file(VAZADAR_ANTIGRAVITY_LANGUAGE_SERVER, install / "resources" / "bin" / "language_server");
        std::ofstream(install / "resources" / "app" / "package.json") << R"({"name":"antigravity","version":"1.2.3"})";
    }
    void TearDown() override {
        if (!app) return;
        for (int32_t child : childProcessIDs(app->pid())) ::kill(child, SIGKILL);
        app->kill();
    }
    // Starts the stand-in app running `script`; waits for its first server's port.
    std::optional<uint16_t> launch(const std::string& script, std::vector<std::string> environment = {}) {
        environment.push_back("AGY_PORT_FILE=" + (folder / "port").string());
        environment.push_back("AGY_PAGE_VERSION=1.2.3");
        app = std::make_unique<ChildProcess>((install / "antigravity").string(),
                                             std::vector<std::string>{"antigravity", "-c", script,
                                                                      (install / "resources/bin/language_server").string()},
                                             environment);
        if (!testing::waitFor([&] { return fs::exists(folder / "port"); }, 10)) return std::nullopt;
        std::ifstream in(folder / "port");
        unsigned port = 0;
        in >> port;
        return static_cast<uint16_t>(port);
    }
    AntigravityApplication application() {
        AntigravityApplication::Settings settings;
        settings.executablePath = fs::weakly_canonical(install / "antigravity");
        return AntigravityApplication(settings);
    }

    TempFolder folder{"agyd"};
    fs::path install = folder / "Antigravity";
    std::unique_ptr<ChildProcess> app;
};

TEST_F(AntigravityDiscovery, FindsAndVerifiesTheServer) {
    auto port = launch(serverCommand("--csrf_token " + token + " & wait"));
    ASSERT_TRUE(port);
    auto lookup = application();
    ASSERT_EQ(lookup.mainProcessIDs(), std::vector<int32_t>{app->pid()});
    std::optional<AntigravityVerifiedServer> server;
    ASSERT_TRUE(testing::waitFor([&] { return (server = AntigravityServerDiscovery::findVerifiedServer(lookup)).has_value(); }, 10));
    EXPECT_EQ(server->appPID, app->pid());
    EXPECT_EQ(server->version, "1.2.3");
    EXPECT_TRUE(AntigravityServerDiscovery::serverIsCurrent(*server, lookup));

    auto endpoint = AntigravityQuestionEndpoint::create(lookup);
    auto found = endpoint->resolve();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->port, *port);
    EXPECT_EQ(found->token, token);
    EXPECT_EQ(found->tokenSource, AntigravityTokenSource::argument);
    EXPECT_EQ(found->owner.size(), 64u);
    EXPECT_TRUE(endpoint->isCurrent(*found));
    auto ports = endpoint->verifiedServerPorts();
    ASSERT_TRUE(ports);
    EXPECT_TRUE(ports->serverPorts.contains(*port));

    for (int32_t child : childProcessIDs(app->pid())) ::kill(child, SIGKILL);
    EXPECT_TRUE(testing::waitFor([&] { return !endpoint->isCurrent(*found); }, 10)) << "the server went away";
}

// Whether the app runs: a known main process answers while it lives; without one, the process
// table is scanned again only once the rescan interval has passed on the lookup's clock.
TEST_F(AntigravityDiscovery, IsRunningRescansOnlyAfterTheInterval) {
    double clock = 0;
    AntigravityApplication::Settings settings;
    settings.executablePath = fs::weakly_canonical(install / "antigravity");
    settings.rescanInterval = 3;
    settings.clock = [&] { return clock; };
    AntigravityApplication lookup(settings);
    auto start = [&] {
        app = std::make_unique<ChildProcess>((install / "antigravity").string(),
                                             std::vector<std::string>{"antigravity", "-c", "sleep 600 & wait"},
                                             std::vector<std::string>{});
        ASSERT_GT(app->pid(), 0);
        // Its arguments are readable, so a scan now finds it.
        ASSERT_TRUE(testing::waitFor([&] { return lookup.isMainProcess(app->pid()); }, 10));
    };

    EXPECT_FALSE(lookup.isRunning());
    start();
    EXPECT_FALSE(lookup.isRunning()) << "no scan within the interval";
    clock = 3;
    EXPECT_TRUE(lookup.isRunning());
    clock = 3.5;
    EXPECT_TRUE(lookup.isRunning()) << "the known process still runs";

    for (int32_t child : childProcessIDs(app->pid())) ::kill(child, SIGKILL);
    app->kill();
    EXPECT_FALSE(lookup.isRunning()) << "a known process that ended is seen at once";
    start();
    EXPECT_FALSE(lookup.isRunning()) << "the scan that found nothing counts for the interval";
    clock = 6.5;
    EXPECT_TRUE(lookup.isRunning());
}

// Just after its start a program's arguments read back empty; a lookup at that moment must not
// keep "not the main process" for the app's whole life.
TEST_F(AntigravityDiscovery, AnAppCaughtBeforeItsArgumentsAreReadableIsSeenOnceTheyAre) {
    auto lookup = application();
    for (int attempt = 0; attempt < 3; ++attempt) {
        app = std::make_unique<ChildProcess>((install / "antigravity").string(),
                                             std::vector<std::string>{"antigravity", "-c", "sleep 600 & wait"},
                                             std::vector<std::string>{});
        ASSERT_GT(app->pid(), 0);
        (void)lookup.isMainProcess(app->pid());
        EXPECT_TRUE(testing::waitFor([&] { return lookup.isMainProcess(app->pid()); }, 10)) << attempt;
        for (int32_t child : childProcessIDs(app->pid())) ::kill(child, SIGKILL);
        app->kill();
    }
}

TEST_F(AntigravityDiscovery, TokenFromTheEnvironment) {
    auto port = launch(serverCommand("& wait"), {"ANTIGRAVITY_SERVER_CSRF_TOKEN=" + token, "AGY_PAGE_TOKEN="});
    ASSERT_TRUE(port);
    auto lookup = application();
    auto endpoint = AntigravityQuestionEndpoint::create(lookup);
    std::optional<AntigravityQuestionEndpoint::Endpoint> found;
    ASSERT_TRUE(testing::waitFor([&] { return (found = endpoint->resolve()).has_value(); }, 10));
    EXPECT_EQ(found->tokenSource, AntigravityTokenSource::environment);
    EXPECT_EQ(found->token, token);
}

TEST_F(AntigravityDiscovery, RefusesAmbiguousOrForeignServers) {
    struct Case {
        const char* name;
        std::string script;
    } cases[] = {
        {"two servers", serverCommand("--csrf_token " + token + " & " + serverCommand("--csrf_token " + token) + " & wait")},
        {"headless", serverCommand("--headless --csrf_token " + token + " & wait")},
        {"another version", "\"$0\" --standalone --override_ide_name antigravity --subclient_type hub "
                            "--override_ide_version 9.9 --app_data_dir antigravity & wait"},
    };
    for (const auto& c : cases) {
        fs::remove(folder / "port");
        ASSERT_TRUE(launch(c.script)) << c.name;
        // Both servers of the first case are up once the process tree shows them.
        testing::waitFor([&] { return childProcessIDs(app->pid()).size() >= (c.name == std::string("two servers") ? 2u : 1u); }, 10);
        auto lookup = application();
        EXPECT_FALSE(AntigravityServerDiscovery::findVerifiedServer(lookup)) << c.name;
        EXPECT_FALSE(AntigravityQuestionEndpoint::create(lookup)->resolve()) << c.name;
        TearDown();
    }
}

}  // namespace
}  // namespace vazadar
