#pragma once
// The application's side of the pane endpoint: owns the server, starts it at its paths,
// pushes host state, hops its demand reports and input commands to the main thread and
// publishes the detail tile worker's pane output as frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Vazadar/VazadarApp/Pane/PaneEndpointBridgeState.hpp"
#include "Vazadar/VazadarApp/Pane/PaneEndpointPaths.hpp"
#include "Vazadar/VazadarApp/Pane/PaneFrameBuilder.hpp"
#include "VazadarContracts/Services/PaneEndpointServing.hpp"
#include "VazadarSessions/Pane/PaneEndpointServer.hpp"

namespace vazadar {

class MainQueue;

class PaneEndpointBridge final : public PaneEndpointServing,
                                 public std::enable_shared_from_this<PaneEndpointBridge> {
public:
    // Runs on the main thread and answers the command; the peer is the client's process.
    using InputApplier = std::function<PaneInputResult(const PaneInputCommand&, std::optional<int32_t> peer)>;
    using DemandHandler = std::function<void(int64_t count, PaneDemandMode mode, PaneFormFactorValue formFactor)>;

    // Without paths the endpoint listens in the application support folder.
    PaneEndpointBridge(std::shared_ptr<MainQueue> main, std::optional<PaneEndpointPaths> paths,
                       PaneEndpointOptions options = {});

    // Main thread; set before start.
    void setInputApplier(InputApplier applier);
    void setOnDemand(DemandHandler handler);
    // Opens the settings a pane asked for; the shell installs it.
    void setSettingsOpener(std::function<void(PaneInputCommand::SettingsTarget)> opener) { opener_ = std::move(opener); }
    // False when no opener is installed.
    bool openSettings(PaneInputCommand::SettingsTarget target) {
        if (!opener_) return false;
        opener_(target);
        return true;
    }

    // Logs a failure; the application runs on without the endpoint.
    void start() override;
    void stop() override;
    void publishHostState(const PaneHostState& state) override;
    void setOnDemandModeChange(std::function<void(PaneDemandMode)> handler) override;
    // Keypad events are not how panes send input; see setInputApplier.
    void setOnInput(std::function<void(KeypadInputEvent)>) override {}

    // From the detail tile worker's queue.
    void publishFrame(const PopoverPaneOutput& output);

    PaneEndpointServer& server() { return *server_; }
    PaneEndpointBridgeState& bridgeState() { return bridgeState_; }
    const PaneEndpointPaths& paths() const { return paths_; }
    bool serving() const { return serving_; }

private:
    std::shared_ptr<MainQueue> main_;
    PaneEndpointPaths paths_;
    std::shared_ptr<PaneEndpointServer> server_;
    PaneEndpointBridgeState bridgeState_;
    InputApplier applier_;
    DemandHandler onDemand_;
    std::function<void(PaneInputCommand::SettingsTarget)> opener_;
    std::function<void(PaneDemandMode)> onDemandMode_;
    bool serving_ = false;
};

}  // namespace vazadar
