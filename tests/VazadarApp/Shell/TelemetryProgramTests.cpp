// The installed program uploads to a stand-in telemetry service over verified TLS, and an
// opt-out written into preferences.json ends the recording and asks the service to forget.
#include <gtest/gtest.h>

#include <fstream>

#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarTelemetry/Store/TelemetryDefaultsKey.hpp"
#include "tests/VazadarApp/Shell/ProgramRig.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TelemetryStandIn.hpp"
#include "tests/support/TestCertificateAuthority.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;

namespace {

// The build's install layout copied under `prefix`.
fs::path install(const fs::path& prefix) {
    fs::create_directories(prefix);
    fs::copy(stageDir(), prefix, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return prefix / "bin" / "vazadar";
}

bool receivedBodyWith(TelemetryStandIn& service, const std::string& part) {
    for (const auto& request : service.received())
        if (request.body.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// The installed program in a temporary home, pointed at a stand-in service over TLS whose CA
// OpenSSL's own setting names as the only trusted one.
class TelemetryProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path anchors = rig.root() / "test-ca.pem";
        std::ofstream(anchors) << authority.certificatePEM();
        rig.environment()["SSL_CERT_FILE"] = anchors.string();
        PreferencesStore(preferences).set(TelemetryDefaultsKey::endpoint, service.url());
    }

    TestCertificateAuthority authority;
    TelemetryStandIn service{authority.issue()};
    TempFolder prefix{"vzt"};
    ProgramRig rig{true, install(prefix.path() / "usr")};
    const fs::path preferences = rig.root() / "config" / "Vazadar" / "preferences.json";
    const fs::path data = rig.root() / "data" / "Vazadar";
};

TEST_F(TelemetryProgram, TheInstalledProgramUploadsAtFirstLaunchAndForgetsOnOptOut) {
    rig.startSimulator();
    rig.startOwner();
    ASSERT_TRUE(waitFor([&] { return service.count() >= 1; })) << rig.ownerLog();
    const auto first = service.received().front();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/api/t");
    EXPECT_TRUE(first.header("User-Agent").starts_with("Vazadar/")) << first.header("User-Agent");
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    EXPECT_NE(first.body.find("\"mid\""), std::string::npos) << first.body;
    EXPECT_EQ(first.body.find("\"forget\""), std::string::npos) << first.body;

    const std::vector<fs::path> files = {data / "telemetry.json", data / "exit-record.bin", data / "exit-run.json"};
    ASSERT_TRUE(waitFor([&] {
        for (const auto& file : files)
            if (!fs::exists(file)) return false;
        return true;
    })) << "the run keeps its aggregate and its exit files";

    PreferencesStore(preferences).set(AppPrefs::telemetryDisabledKey, true);
    EXPECT_TRUE(waitFor([&] { return receivedBodyWith(service, "\"forget\":true"); })) << rig.ownerLog();
    for (const auto& file : files) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(rig.stopOwner().has_value());
}

TEST_F(TelemetryProgram, TheCPUHarnessRunsWithoutTelemetry) {
    rig.environment()["VAZADAR_CPU_HARNESS"] = "1";
    rig.startSimulator();
    rig.startOwner();
    // The controller has started once the owner listens: a service would have saved its
    // first launch by then, and would send today's day as the owner ends.
    EXPECT_FALSE(fs::exists(data / "telemetry.json"));
    EXPECT_TRUE(rig.stopOwner().has_value());
    EXPECT_FALSE(fs::exists(data / "telemetry.json"));
    EXPECT_EQ(service.count(), 0u);
}
