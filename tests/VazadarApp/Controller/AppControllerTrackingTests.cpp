#include <gtest/gtest.h>

#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

void mainBarrier(ControllerRig& rig) {
    bool reached = false;
    rig.main->post([&] { reached = true; });
    ASSERT_TRUE(rig.runUntil([&] { return reached; }));
}

// Streams that report themselves connected as they start.
class ConnectingStream final : public RemoteEventStreaming {
public:
    void setOnEvent(std::function<void(HookEvent)>) override {}
    void setOnStateChange(std::function<void(RemoteStreamState)> handler) override { onState_ = std::move(handler); }
    void start() override {
        if (onState_) onState_(RemoteStreamState::connected());
    }
    void stop() override {}

private:
    std::function<void(RemoteStreamState)> onState_;
};

class ConnectingMaker final : public RemoteEventStreamMaking {
public:
    std::expected<std::unique_ptr<RemoteEventStreaming>, std::string> make(const std::string& host,
                                                                           const std::vector<std::string>&) override {
        if (host == "unreachable") return std::unexpected("The host unreachable did not answer.");
        return std::make_unique<ConnectingStream>();
    }
};

}  // namespace

TEST(AppControllerTracking, AHookServerThatCannotListenIsReportedAndTakesItsControlTokenBack) {
    ControllerRig rig;
    auto& controller = rig.make();
    // A plain file where the socket belongs: the server refuses to replace it.
    const std::filesystem::path socket = controller.hookSocketPath();
    std::filesystem::create_directories(socket.parent_path());
    std::filesystem::permissions(socket.parent_path(), std::filesystem::perms::owner_all);
    writeFile(socket, "not a socket");
    controller.start();
    ASSERT_TRUE(controller.trackerError().has_value());
    EXPECT_FALSE(controller.trackerError()->empty());
    EXPECT_NE(controller.hookState().kind, HookServerState::Case::listening);
    EXPECT_EQ(controller.controlToken(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(socket.parent_path() / "control.token"));
    EXPECT_EQ(readFile(socket), "not a socket");
}

TEST(AppControllerTracking, RemoteHostsFollowTheSettings) {
    ControllerRigOptions options;
    options.remoteStreams = std::make_shared<ConnectingMaker>();
    ControllerRig rig(options);
    rig.defaults->set(VazadarSettingsKey::remoteHosts, JSON::array({"box", "unreachable"}));
    auto& controller = rig.make();
    controller.start();
    EXPECT_EQ(controller.remoteMessages().at("unreachable"), "The host unreachable did not answer.");
    ASSERT_TRUE(rig.runUntil([&] {
        auto it = controller.remoteStates().find("box");
        return it != controller.remoteStates().end() && it->second == RemoteStreamState::connected();
    }));
    EXPECT_FALSE(controller.remoteStates().contains("unreachable"));

    rig.defaults->set(VazadarSettingsKey::remoteHosts, JSON::array());
    ASSERT_TRUE(rig.runUntil([&] { return controller.remoteStates().empty(); }));
    mainBarrier(rig);
    EXPECT_TRUE(controller.remoteStates().empty());
}

TEST(AppControllerStatusTick, ATickWithNothingChangedPublishesNothing) {
    ControllerRig rig;
    auto& controller = rig.make();
    int changes = 0;
    controller.addChangeObserver([&] { ++changes; });
    controller.statusTick();
    const int afterFirst = changes;
    controller.statusTick();
    EXPECT_EQ(changes, afterFirst);
    EXPECT_EQ(controller.previewFPS(), 0);
}
