#include "Vazadar/VazadarApp/Pane/PaneEndpointBridge.hpp"

#include "Vazadar/VazadarApp/Pane/PaneForegroundTest.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarSessions/Pane/PaneDiscovery.hpp"

namespace vazadar {

namespace {

PaneEndpointPaths defaultPaths() {
    const auto folder = AppPaths::applicationSupport();
    return {PaneDiscovery::socketPath(folder), PaneDiscovery::discoveryPath(folder), std::nullopt};
}

}  // namespace

PaneEndpointBridge::PaneEndpointBridge(std::shared_ptr<MainQueue> main, std::optional<PaneEndpointPaths> paths,
                                       PaneEndpointOptions options)
    : main_(std::move(main)), paths_(paths ? std::move(*paths) : defaultPaths()) {
    std::weak_ptr<MainQueue> weakMain = main_;
    options.postToMain = [weakMain](std::function<void()> work) {
        if (auto queue = weakMain.lock()) queue->post(std::move(work));
    };
    server_ = PaneEndpointServer::create(std::move(options));
}

void PaneEndpointBridge::setInputApplier(InputApplier applier) { applier_ = std::move(applier); }

void PaneEndpointBridge::setOnDemand(DemandHandler handler) { onDemand_ = std::move(handler); }

void PaneEndpointBridge::setOnDemandModeChange(std::function<void(PaneDemandMode)> handler) {
    onDemandMode_ = std::move(handler);
}

void PaneEndpointBridge::start() {
    std::weak_ptr<PaneEndpointBridge> weak = weak_from_this();
    // Demand reports already arrive on the main thread.
    server_->setOnDemandModeChange([weak](int64_t count, PaneDemandMode mode, PaneFormFactorValue form) {
        auto self = weak.lock();
        if (!self) return;
        if (self->onDemand_) self->onDemand_(count, mode, form);
        if (self->onDemandMode_) self->onDemandMode_(mode);
    });
    server_->setOnInput([weak, main = main_](PaneInputCommand command, std::optional<int32_t> peer,
                                             PaneEndpointServer::InputReply reply) {
        main->post([weak, command = std::move(command), peer, reply = std::move(reply)] {
            auto self = weak.lock();
            if (!self || !self->applier_) {
                reply(PaneInputResult{503, "{\"error\":\"unavailable\"}"});
                return;
            }
            reply(self->applier_(command, peer));
        });
    });
    server_->setPeerForegroundTest(PaneForegroundTest::make());
    auto started = server_->start(paths_.socketPath, paths_.discoveryPath, paths_.token);
    if (!started) {
        AppLog::log("pane endpoint: FAILED " + started.error().description());
        return;
    }
    serving_ = true;
    AppLog::info("pane endpoint: listening on " + paths_.socketPath);
}

void PaneEndpointBridge::stop() {
    server_->stop();
    serving_ = false;
}

void PaneEndpointBridge::publishHostState(const PaneHostState& state) {
    bridgeState_.setTakeoverActive(state.takeoverActive);
    PaneHostFlags flags;
    flags.hostState = state.host;
    flags.takeoverActive = state.takeoverActive;
    flags.keypadConnected = state.keypadConnected;
    flags.keypadReleased = state.keypadReleased;
    flags.phoneEnabled = state.phonePad;
    flags.phoneConnected = state.phoneCount > 0;
    flags.phoneCount = std::max<int64_t>(state.phoneCount, 0);
    flags.checkSetupStatus = state.checkSetupStatus.empty() ? "ok" : state.checkSetupStatus;
    server_->setHostState(std::move(flags));
}

void PaneEndpointBridge::publishFrame(const PopoverPaneOutput& output) {
    server_->publishFrame(PaneFrameBuilder::frame(output, bridgeState_.takeoverActive()));
}

}  // namespace vazadar
