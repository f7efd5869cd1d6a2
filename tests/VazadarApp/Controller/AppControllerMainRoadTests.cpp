#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "VazadarSessions/Adapter/ControlTokenFile.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

const std::string permissionBody =
    R"({"session_id":"road-1","tool_name":"Bash","tool_input":{"command":"ls -la /tmp","description":"List"}})";

bool hasWaitingSession(const SessionTracker& tracker) {
    for (const auto& s : tracker.sessions())
        if (s.activity == SessionActivity::waitingPermission) return true;
    return false;
}

std::vector<uint8_t> keyJPEG(KeypadSim& sim, int key) { return sim.shown()[static_cast<size_t>(key)].jpeg; }

// Posts the hook through curl when it is installed, else through the raw socket client.
class HookPoster {
public:
    HookPoster(const std::string& socketPath, const std::string& path, const std::string& body) {
        const std::string curl = "/usr/bin/curl";
        if (::access(curl.c_str(), X_OK) == 0) {
            child_.emplace(curl,
                           std::vector<std::string>{"curl", "-s", "-m", "60", "--unix-socket", socketPath, "-X", "POST",
                                                    "-H", "Content-Type: application/json", "--data-binary", body,
                                                    "http://localhost" + path},
                           std::vector<std::string>{});
            return;
        }
        client_ = HookSocketClient::unixSocket(socketPath);
        client_.write(postRequest(path, body));
    }

private:
    std::optional<ChildProcess> child_;
    HookSocketClient client_;
};

}  // namespace

TEST(AppControllerMainRoad, StartHoldsAPermissionRequestOnTheKeysAndShutdownRestoresTheKeypad) {
    ControllerRig rig;
    auto& controller = rig.make();
    EXPECT_FALSE(controller.started());
    EXPECT_EQ(controller.hookState(), HookServerState::stopped());

    controller.start();
    ASSERT_TRUE(rig.seized());
    ASSERT_TRUE(rig.runUntil([&] { return rig.sim->sim->diverted(0x01A1) && rig.sim->sim->diverted(0x01A2); }));
    EXPECT_EQ(controller.trackerError(), std::nullopt);
    ASSERT_TRUE(controller.hookEndpoint().has_value());
    EXPECT_EQ(*controller.hookEndpoint(), HookEndpoint::unixSocket(controller.hookSocketPath()));
    EXPECT_EQ(controller.boundPort(), std::nullopt);

    // The control token beside the socket: ours, owner-only, 64 hex characters.
    const auto tokenFile = std::filesystem::path(controller.hookSocketPath()).parent_path() / "control.token";
    ASSERT_TRUE(controller.controlToken().has_value());
    EXPECT_EQ(controller.controlTokenFile(), tokenFile);
    EXPECT_EQ(readFile(tokenFile), *controller.controlToken());
    EXPECT_EQ(controller.controlToken()->size(), 64u);
    struct stat st {};
    ASSERT_EQ(::lstat(tokenFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The keys show the empty grid before the request arrives.
    ASSERT_TRUE(rig.runUntil([&] { return !keyJPEG(*rig.sim->sim, 0).empty(); }));
    const auto emptyKey = keyJPEG(*rig.sim->sim, 0);

    const auto hookToken = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    ASSERT_FALSE(hookToken.empty());
    HookPoster poster(controller.hookSocketPath(), "/h/" + hookToken + "/PermissionRequest?wait=1", permissionBody);
    ASSERT_TRUE(rig.runUntil([&] { return hasWaitingSession(*controller.tracker()); }));
    EXPECT_TRUE(rig.runUntil([&] { return keyJPEG(*rig.sim->sim, 0) != emptyKey; }));
    EXPECT_TRUE(rig.runUntil([&] { return !controller.sessions().empty(); }));

    controller.shutdown();
    EXPECT_FALSE(controller.started());
    EXPECT_FALSE(rig.sim->sim->diverted(0x01A1) || rig.sim->sim->diverted(0x01A2));
    EXPECT_FALSE(rig.sim->device->state().isSeized());
    EXPECT_FALSE(std::filesystem::exists(tokenFile));
    EXPECT_EQ(controller.controlToken(), std::nullopt);
}
