#include "Vazadar/VazadarApp/Controller/AppController.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "Vazadar/VazadarApp/Controller/FrameTuning.hpp"
#include "Vazadar/VazadarApp/Controller/KeypadHandover.hpp"
#include "Vazadar/VazadarApp/DetailTiles/DetailTileRenderWorker.hpp"
#include "Vazadar/VazadarApp/DetailTiles/KeypadMirrorPreviewRenderer.hpp"
#include "Vazadar/VazadarApp/Controller/LoopModeRule.hpp"
#include "Vazadar/VazadarApp/Controller/PreferencesFileWatch.hpp"
#include "Vazadar/VazadarApp/Controller/RemoteHostActions.hpp"
#include "Vazadar/VazadarApp/Controller/RemoteHostAlias.hpp"
#include "Vazadar/VazadarApp/Controller/RemoteStreamSet.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Integrations/IntegrationActions.hpp"
#include "Vazadar/VazadarApp/SessionFocus/SessionFocus.hpp"
#include "Vazadar/VazadarApp/Controller/SnapshotPadComposer.hpp"
#include "Vazadar/VazadarApp/Controller/SystemEventSource.hpp"
#include "Vazadar/VazadarApp/Sessions/PadSessionFeed.hpp"
#include "VazadarContracts/Services/Inert/InertAccountController.hpp"
#include "VazadarContracts/Services/Inert/InertAwayIdleTurnTracker.hpp"
#include "VazadarContracts/Services/Inert/InertPaneEndpointServer.hpp"
#include "VazadarContracts/Services/Inert/InertPhonePadService.hpp"
#include "VazadarContracts/Services/Inert/InertProviderAppIcons.hpp"
#include "VazadarContracts/Services/Inert/InertTestInputDriver.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/LockedMode.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarDevice/Keypad/KeypadDeviceFactory.hpp"
#include "VazadarDevice/Keypad/KeypadInputAvailability.hpp"
#include "VazadarDevice/Transport/NoOpLogiControlBusWake.hpp"
#include "VazadarIntegration/Remote/RemoteEventStreamMaker.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/System/ReduceMotionSetting.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"
#include "VazadarSessions/Adapter/AdapterAPIDiscovery.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Tracker/HookSocketPath.hpp"
#include "VazadarSessions/Tracker/SessionTrackerFactory.hpp"

namespace vazadar {

namespace {

using Key = VazadarSettingsKey;

constexpr int testInputInvalidStatus = 409;
constexpr int testInputOffStatus = 403;
constexpr size_t previewFrameTimesKept = 64;

std::string describe(const TakeoverState& state) {
    if (auto message = state.errorMessage()) return "error(" + *message + ")";
    if (state.isSeized()) return "seized";
    if (std::holds_alternative<TakeoverState::Seizing>(state.value)) return "seizing";
    if (std::holds_alternative<TakeoverState::Released>(state.value)) return "released";
    return "disconnected";
}

bool isReleased(const TakeoverState& state) { return std::holds_alternative<TakeoverState::Released>(state.value); }
bool isSeizing(const TakeoverState& state) { return std::holds_alternative<TakeoverState::Seizing>(state.value); }
bool isDisconnected(const TakeoverState& state) {
    return std::holds_alternative<TakeoverState::Disconnected>(state.value);
}

std::string describe(const std::optional<HookEndpoint>& endpoint) {
    if (!endpoint) return "?";
    if (const auto* socket = endpoint->asUnixSocket()) return "unixSocket(" + socket->path + ")";
    return "tcp(" + std::to_string(std::get<HookEndpoint::TCP>(endpoint->value).port) + ")";
}

std::string contactName(const KeypadInputEvent& event) {
    return std::visit(
        [](const auto& e) -> std::string {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, KeypadInputEvent::KeyDown> || std::is_same_v<T, KeypadInputEvent::KeyUp>)
                return "k" + std::to_string(e.index);
            else
                return e.button == PageButton::left ? "pleft" : "pright";
        },
        event.value);
}

bool isPress(const KeypadInputEvent& event) {
    return std::holds_alternative<KeypadInputEvent::KeyDown>(event.value) ||
           std::holds_alternative<KeypadInputEvent::PageDown>(event.value);
}

Appearance initialAppearance(const AppPrefs& prefs,
                              std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes) {
    const auto& store = *prefs.defaults;
    std::unordered_map<AgentKind, KeypadTheme> agentThemes;
    for (const auto& [agent, theme] : prefs.agentKeypadThemes()) agentThemes.emplace(AgentKind(agent), theme);
    return Appearance::fromSettings(Palette::standard(), 18.0, 1.0, std::move(agentPalettes), false,
                                    store.boolean(Key::keyGlyphs).value_or(Key::Default::keyGlyphs),
                                    store.boolean(Key::providerAppIcons).value_or(Key::Default::providerAppIcons),
                                    prefs.keypadTheme(), std::move(agentThemes));
}

}  // namespace

// ---- Construction ----

std::shared_ptr<AppController> AppController::create(Arguments arguments) {
    std::shared_ptr<AppController> controller(new AppController(std::move(arguments)));
    controller->build();
    return controller;
}

AppController::AppController(Arguments arguments)
    : defaults_(std::move(arguments.defaults)),
      main_(std::move(arguments.mainQueue)),
      testConfiguration_(std::move(arguments.testConfiguration)),
      requiresAccount_(arguments.requiresAccount),
      logiHandback_(std::move(arguments.logiHandback)),
      prefs_(defaults_),
      device_(std::move(arguments.device)),
      renderer_(std::move(arguments.renderer)),
      tracker_(std::move(arguments.tracker)) {
    providerIcons_ = std::move(arguments.providerIcons);
}

AppController::~AppController() {
    if (sessionFocus_) sessionFocus_->shutdown();
    preferencesWatch_.reset();
    if (preferencesObserver_) defaults_->removeObserver(preferencesObserver_);
    statsTimer_.invalidate();
}

void AppController::build() {
    checkOnMain(__func__);
    hookSocketPath_ = HookSocketPath::resolve();
    adapterAPIDiscoveryFile_ = testConfiguration_ && testConfiguration_->adapterAPIDiscoveryFile
                                   ? *testConfiguration_->adapterAPIDiscoveryFile
                                   : AdapterAPIDiscovery::fileURL();
    if (!logiHandback_) logiHandback_ = std::make_shared<NoOpLogiControlBusWake>();

    prefs_.registerDefaultsAndMigrate();
    buildSettingsFiles();

    if (!device_) {
        KeypadDevice::Timing timing;
        timing.connectionSettleInterval = 0;
        std::weak_ptr<PreferencesStore> store = defaults_;
        device_ = KeypadDeviceFactory::make(
            [store]() -> std::optional<int64_t> {
                if (auto s = store.lock()) return s->integer(Key::targetFPS);
                return std::nullopt;
            },
            timing);
    }
    if (!tracker_) tracker_ = SessionTrackerFactory::makeTracker();
    buildIntegrations();
    if (!renderer_) renderer_ = KeypadRendererFactory::make(initialAppearance(prefs_, agentPaletteSpecs()));
    if (auto* typefaces = dynamic_cast<KeypadTypefaceSwitching*>(renderer_.get()))
        typefaces->setKeypadTypeface(prefs_.keypadTypeface());
    buildSessionFocus();
    sessionFeed_ = std::make_shared<PadSessionFeed>(tracker_);
    auto scheduling = testConfiguration_ && testConfiguration_->frameScheduling ? *testConfiguration_->frameScheduling
                                                                                : FrameLoopScheduling::live();
    FrameLoop::Workers workers;
    auto detailTiles = std::make_unique<DetailTileRenderWorker>(main_);
    DetailTileRenderWorker::Callbacks tileCallbacks;
    // Runs on the main thread, only while the worker's layout still equals the rendered one.
    tileCallbacks.onPopoverLayout = [weak = weak_from_this()](const PadPlan& plan, const PopoverLayoutDescriptor& layout,
                                                             const DetailTileRenderWorker::Images& images) {
        if (auto self = weak.lock()) self->receivePopoverTiles(plan, layout, images);
    };
    detailTiles->setCallbacks(std::move(tileCallbacks));
    workers.detailTiles = std::move(detailTiles);
    auto mirror = std::make_unique<KeypadMirrorPreviewRenderer>(
        main_, []() -> std::unique_ptr<KeypadRendering> { return KeypadRendererFactory::make(Appearance::standard()); },
        2);
    mirror->setDelivery([weak = weak_from_this()](const PadPlan& plan, const PadImageRef& image) {
        auto self = weak.lock();
        if (!self) return;
        self->keypadLayoutPreview_ = std::make_pair(plan, image);
        self->changed();
    });
    workers.popoverRenderer = std::move(mirror);
    frameLoop_ = FrameLoop::create(device_, renderer_, sessionFeed_, std::move(scheduling), "com.vazadar",
                                   std::move(workers));
    frameLoop_->setTypefaces(prefs_.desktopMobileTypeface(), prefs_.keypadTypeface());
    if (!providerIcons_) providerIcons_ = std::make_shared<InertProviderAppIcons>();
    appliedTuning_ = makeFrameTuning();
    frameLoop_->setTuning(*appliedTuning_);
    keypadSnapshot_ = PadLayoutPlanner::plan({}, 0, PadMode::grid());

    takeover_ = device_->state();
    onboardingDone_ = defaults_->boolean(AppPrefs::onboardingDoneKey).value_or(false);
    wantsTakeover_ = defaults_->boolean(Key::autoTakeOverOnLaunch).value_or(false) && onboardingDone_;

    phonePad_ = std::make_shared<InertPhonePadService>();
    if (!testConfiguration_ || testConfiguration_->paneEndpoint) {
        paneBridge_ = std::make_shared<PaneEndpointBridge>(
            main_, testConfiguration_ ? testConfiguration_->paneEndpoint : std::nullopt);
        paneEndpoint_ = paneBridge_;
    } else {
        paneEndpoint_ = std::make_shared<InertPaneEndpointServer>();
    }
    account_ = std::make_shared<InertAccountController>();
    testInput_ = std::make_shared<InertTestInputDriver>();
    handover_ = std::make_unique<KeypadHandover>(device_, logiHandback_, "com.vazadar.app.handover",
                                                 [](const std::string& line) { AppLog::info(line); });
    remoteSSH_ = testConfiguration_ && testConfiguration_->remoteSSH ? *testConfiguration_->remoteSSH
                                                                     : RemoteHosts::defaultSSH;
    const std::filesystem::path& ssh = remoteSSH_;
    std::shared_ptr<RemoteEventStreamMaking> streamMaker;
    if (testConfiguration_) streamMaker = testConfiguration_->makeRemoteEventStream;
    if (!streamMaker) streamMaker = std::make_shared<RemoteEventStreamMaker>(ssh);
    remoteStreams_ = std::make_unique<RemoteStreamSet>(std::move(streamMaker));
    remoteActions_ = std::make_unique<RemoteHostActions>(main_, ssh, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->changed();
    });
    keyInput_ = std::make_unique<KeyInputHandler>(*this, keyInputNow(), keyInputSchedule());
    if (testConfiguration_ && testConfiguration_->telemetry) telemetry_ = testConfiguration_->telemetry;
    awayIdleTurnTracker_ = testConfiguration_ && testConfiguration_->awayIdleTurnTracker
                               ? testConfiguration_->awayIdleTurnTracker
                               : std::make_shared<InertAwayIdleTurnTracker>();
    installCallbacks();
    installPaneHandlers();
    installPaneSettingsOpener();
    refreshTopicCatalog(true);
    refreshLivePermissions();
}

void AppController::installCallbacks() {
    device_->setOnStateChange(hop<const TakeoverState&>(
        [](AppController& self, const TakeoverState& state) { self.handleDeviceState(state); }));
    if (auto* availability = dynamic_cast<KeypadInputAvailability*>(device_.get()))
        availability->setOnInputUnavailable(hop<>([](AppController& self) { self.handleKeypadInputUnavailable(); }));
    device_->setOnInput(hop<const KeypadInputEvent&>(
        [](AppController& self, const KeypadInputEvent& event) { self.handleKeypadInput(event); }));
    device_->setLogHandler(&AppController::logDeviceLine);

    tracker_->setDesktopBusLog([](const std::string& line) { AppLog::log(line); });
    tracker_->setOnExternalAdaptersChange(hop<const std::vector<ExternalAdapterInfo>&>(
        [](AppController& self, const std::vector<ExternalAdapterInfo>& adapters) { self.handleExternalAdapters(adapters); }));
    tracker_->setHiddenBackgroundSessionsHandler(
        hop<>([](AppController& self) { self.presentBackgroundSessionsPromptIfNeeded(); }));
    tracker_->addObserver(hop<const std::vector<SessionSnapshot>&>(
        [](AppController& self, const std::vector<SessionSnapshot>& sessions) { self.handleSessions(sessions); }));
    // Requests may arrive on any thread; after the controller is gone they are turned away.
    tracker_->setOnControl([weak = weak_from_this(), main = main_](ControlCommand command,
                                                                    std::function<void(ControlReply)> reply) {
        main->post([weak, command, reply = std::move(reply)] {
            auto self = weak.lock();
            if (!self) return reply(ControlReply{503, R"({"error":"not ready"})"});
            self->handleControlCommand(command, reply);
        });
    });

    FrameLoop::Callbacks callbacks;
    callbacks.onPlanChange = hop<const FrameLoop::PlanInfo&>([](AppController& self, const FrameLoop::PlanInfo& plan) {
        if (self.plan_ == plan) return;
        self.plan_ = plan;
        self.changed();
    });
    callbacks.onLayoutChange = hop<const PadPlan&>([](AppController& self, const PadPlan& plan) {
        self.keypadSnapshot_ = plan;
        self.changed();
    });
    callbacks.onLayoutPreview = hop<const PadPlan&, const PadImageRef&>(
        [](AppController& self, const PadPlan& plan, const PadImageRef& image) {
            self.keypadLayoutPreview_ = std::make_pair(plan, image);
            self.changed();
        });
    callbacks.onPreview = hop<const PadImageRef&>([](AppController& self, const PadImageRef& image) {
        self.preview_ = image;
        self.changed();
        self.previewFrameTimes_.push_back(Date::now().secondsSinceReferenceDate);
        if (self.previewFrameTimes_.size() > previewFrameTimesKept)
            self.previewFrameTimes_.erase(self.previewFrameTimes_.begin());
    });
    frameLoop_->setCallbacks(std::move(callbacks));

    adapters_->setOnChange(hop<>([](AppController& self) {
        const auto status = self.adapters_->status();
        auto it = status.find(AgentKind::claudeCode);
        self.integrationStatus_ = it == status.end() ? std::nullopt : std::optional<IntegrationStatus>(it->second);
        self.integrationBusy_ = self.adapters_->busy().contains(AgentKind::claudeCode);
        self.applyKeypadApprovalToIntegrations();
        self.publishPaneHostState();
        self.changed();
    }));
}

void AppController::logDeviceLine(const std::string& line) {
    const std::string text = "vazadar: device: " + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void AppController::checkOnMain([[maybe_unused]] const char* function) const {
#if defined(VAZADAR_DCHECKS) && VAZADAR_DCHECKS
    if (main_->isCurrent()) return;
    std::fprintf(stderr, "vazadar: AppController::%s ran off the main thread\n", function);
    std::abort();
#endif
}

double AppController::uptime() const {
    if (testConfiguration_ && testConfiguration_->uptime) return testConfiguration_->uptime();
    return monotonicSeconds();
}

bool AppController::holdsSleepInhibitor() const { return systemEvents_ && systemEvents_->holdsInhibitor(); }

// ---- Start and shutdown ----

void AppController::start() {
    checkOnMain(__func__);
    if (started_) return;
    started_ = true;
    AppLog::info("start: v" + AgentDescriptor::applicationVersion() +
                 ", wantsTakeover=" + (wantsTakeover_ ? "true" : "false"));
    locateClaudeCLI();
    applyPhonePadState();
    device_->start();
    handleDeviceState(device_->state());
    installSystemObservers();
    scheduleStatusTick();
    if (requiresAccount_) account_->loadSavedAccount();
    applyAwayEnabled();
    startCoreServices();
    startPaneEndpoint();
    applyDeveloperMode();
    startTelemetry();
}

void AppController::scheduleStatusTick() {
    statsTimer_ = main_->schedule(statusTickInterval, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->started_) return;
        self->statusTick();
        self->scheduleStatusTick();
    });
}

void AppController::statusTick() {
    checkOnMain(__func__);
    if (requiresAccount_) account_->handleExpiredSignIn();
    bool any = false;
    const auto copy = [&any](auto& published, auto value) {
        if (published == value) return false;
        published = std::move(value);
        any = true;
        return true;
    };
    copy(deviceStats_, device_->stats());
    copy(loopMetrics_, frameLoop_->metrics());
    const double now = Date::now().secondsSinceReferenceDate;
    const auto recent = std::count_if(previewFrameTimes_.begin(), previewFrameTimes_.end(),
                                      [now](double t) { return now - t < 1.0; });
    copy(previewFPS_, static_cast<double>(recent));
    copy(deviceDiagnostics_, device_->diagnostics());
    copy(trackerDiagnostics_, tracker_->diagnostics());
    if (copy(hookState_, tracker_->hookServerState())) {
        publishPaneHostState();
        recordHookServerFailure();
    }
    copy(hookEndpoint_, tracker_->hookEndpoint());
    adapters_->updateHookHealth();
    applyDemoAutomation();
    if (any) changed();
}

void AppController::shutdown() {
    checkOnMain(__func__);
    started_ = false;
    coreServicesStarted_ = false;
    sessionFocus_->shutdown();
    AppLog::info("shutdown: restoring the keypad to Options+ (always; the give-back-on-quit switch is gone)");
    statsTimer_.invalidate();
    testInput_->invalidate(testInputInvalidStatus);
    frameLoop_->stop();
    const bool wake = shouldWakeLogi();
    handover_->releaseNow(wake);
    // After the keypad is handed back: the last upload may wait a few seconds.
    if (telemetry_) telemetry_->shutdown();

    phonePad_->setListening(false);
    phonePad_->setApprovalsOpen(false);
    phonePad_->refreshLayout();
    device_->stop();
    if (requiresAccount_) account_->stop();
    remoteStreams_->stopAll();
    remoteStates_.clear();
    tracker_->stop();
    releaseControlToken();
    paneEndpoint_->stop();
    paneSubscriberCount_ = 0;
    paneDemandMode_ = PaneDemandMode::none();
    updatePaneDemand();
    AppLog::info("shutdown: done, state=" + describe(device_->state()));
    changed();
}

// ---- Session tracking ----

SessionTrackingConfiguration AppController::trackingConfiguration() const {
    if (testConfiguration_ && testConfiguration_->sessionTracking) return *testConfiguration_->sessionTracking;
    return TrackingPolicy::configuration(prefs_, cliURL_, adapters_->enabledAgents(), hookSocketPath_);
}

void AppController::startTracking() {
    checkOnMain(__func__);
    auto configuration = trackingConfiguration();
    const bool supplied = testConfiguration_ && testConfiguration_->sessionTracking;
    if (!supplied && configuration.hookToken.empty()) {
        // The tracker refuses an empty token; a fresh one keeps hooks working.
        configuration.hookToken = AppPrefs::newHookToken();
        defaults_->set(Key::hookToken, configuration.hookToken);
    }
    if (!supplied && configuration.hookSocketPath) {
        auto token = controlToken_.renew(*configuration.hookSocketPath);
        if (token) configuration.controlToken = *token;
        else AppLog::log("control token: FAILED " + token.error());
    }
    auto started = tracker_->start(configuration);
    if (!started) {
        releaseControlToken();
        trackerError_ = started.error().description();
        AppLog::info("hook server: FAILED " + *trackerError_);
    } else {
        trackerError_.reset();
        AppLog::info("hook server: listening on " + describe(tracker_->hookEndpoint()));
    }
    hookEndpoint_ = tracker_->hookEndpoint();
    boundPort_.reset();
    if (hookEndpoint_)
        if (const auto* tcp = std::get_if<HookEndpoint::TCP>(&hookEndpoint_->value)) boundPort_ = tcp->port;
    setHookState(tracker_->hookServerState());
    trackingPolicy_.forget();
    applyReorderPolicy();
    appliedApprove_.reset();
    applyApproveFromKeypad();
    startAdapterAPI(true);
    changed();
}

void AppController::releaseControlToken() { controlToken_.release(); }

void AppController::applyReorderPolicy() { trackingPolicy_.applyReorderPolicy(prefs_, *tracker_); }

void AppController::updateExpectedHookAgents() {
    tracker_->setExpectedHookAgents(TrackingPolicy::expectedHookAgents(adapters_->status()));
}

void AppController::applyApproveFromKeypad() {
    std::unordered_set<AgentKind> agents(AgentKind::builtIns().begin(), AgentKind::builtIns().end());
    for (const auto& adapter : externalAdapters_) agents.insert(adapter.descriptor.id);
    for (const auto& name : defaults_->stringArray(Key::approveFromKeypad).value_or(std::vector<std::string>{}))
        if (!name.empty()) agents.insert(AgentKind(name));
    if (appliedApprove_ == agents) return;
    appliedApprove_ = agents;
    std::set<std::string> sorted;
    for (const auto& kind : agents) sorted.insert(kind.rawValue);
    std::string list;
    for (const auto& name : sorted) list += (list.empty() ? "\"" : ", \"") + name + "\"";
    AppLog::info("approve from keypad: [" + list + "]");
    tracker_->setApprovalAgents(std::move(agents));
}

void AppController::startAdapterAPI(bool force) {
    checkOnMain(__func__);
    bool enabled = defaults_->boolean(Key::adapterAPIEnabled).value_or(false);
    bool off = tracker_->adapterAPIStatus().kind == AdapterAPIStatus::Kind::off;
    if (off ? (enabled || force) : (!enabled || force)) {
        if (auto started = tracker_->setAdapterAPIEnabled(enabled, adapterAPIDiscoveryFile_); !started) {
            lastError_ = started.error().description();
            AppLog::log("adapter API: FAILED " + started.error().description());
        } else {
            AppLog::info(enabled ? "adapter API: on" : "adapter API: off");
        }
    }
    adapterAPIStatus_ = tracker_->adapterAPIStatus();
    changed();
    // The tracker and the API judge registrations by the same policy.
    auto policy = ExternalAdapterPolicy::read(prefs_);
    if (appliedExternalPolicy_ == policy) return;
    appliedExternalPolicy_ = policy;
    std::unordered_set<AgentKind> allowed, denied;
    for (const auto& kind : policy.allowed) allowed.insert(AgentKind(kind));
    for (const auto& kind : policy.denied) denied.insert(AgentKind(kind));
    std::unordered_map<AgentKind, std::string> approved;
    for (const auto& [kind, fingerprint] : policy.approved) approved[AgentKind(kind)] = fingerprint;
    std::unordered_map<AgentKind, double> hues;
    for (const auto& [kind, hue] : policy.hues) hues[AgentKind(kind)] = hue;
    tracker_->setExternalAdapterPolicy(allowed, denied, approved);
    tracker_->setAgentHues(hues);
}

void AppController::regenerateAdapterAPIToken() {
    checkOnMain(__func__);
    if (auto rotated = tracker_->rotateAdapterAPIToken(); !rotated) {
        lastError_ = rotated.error().description();
    } else {
        AppLog::info("adapter API: token regenerated");
    }
    adapterAPIStatus_ = tracker_->adapterAPIStatus();
    changed();
}

void AppController::handleExternalAdapters(const std::vector<ExternalAdapterInfo>& adapters) {
    checkOnMain(__func__);
    externalAdapters_ = adapters;
    applyApproveFromKeypad();
    applyFrameTuning();
    // An allowed adapter's current fingerprint is remembered, so a changed registration asks again.
    bool stored = false;
    auto policy = ExternalAdapterPolicy::read(prefs_);
    for (const auto& adapter : adapters) {
        if (adapter.access != ExternalAdapterAccess::allowed) continue;
        auto fingerprint = adapter.allowFingerprint();
        auto known = policy.approved.find(adapter.descriptor.id.rawValue);
        if (fingerprint.empty() || (known != policy.approved.end() && known->second == fingerprint)) continue;
        ExternalAdapterPolicy::decide(prefs_, adapter.descriptor.id.rawValue, true, fingerprint);
        stored = true;
    }
    changed();
    if (stored) startAdapterAPI(false);
}

void AppController::setExternalAdapterAllowed(const AgentKind& kind, bool allowed,
                                              const std::optional<std::string>& fingerprint) {
    checkOnMain(__func__);
    auto known = fingerprint;
    if (!known)
        for (const auto& adapter : externalAdapters_)
            if (adapter.descriptor.id == kind) known = adapter.allowFingerprint();
    ExternalAdapterPolicy::decide(prefs_, kind.rawValue, allowed, known);
    AppLog::info("adapter API: " + kind.rawValue + (allowed ? " allowed" : " denied"));
    startAdapterAPI(false);
}

void AppController::applyRemoteHosts() {
    checkOnMain(__func__);
    RemoteStreamSet::Callbacks callbacks;
    callbacks.onEvent = [tracker = std::weak_ptr<SessionTracker>(tracker_)](HookEvent event) {
        if (auto t = tracker.lock()) t->receiveHookEvent(std::move(event));
    };
    callbacks.onState = hop<const std::string&, uint64_t, const RemoteStreamState&>(
        [](AppController& self, const std::string& host, uint64_t stream, const RemoteStreamState& state) {
            self.remoteStreamStateChanged(host, stream, state);
        });
    const auto homes = prefs_.remoteCodexHomes();
    auto changes = remoteStreams_->apply(prefs_.remoteHosts(), RemoteStreamSet::Homes(homes.begin(), homes.end()),
                                         callbacks);
    for (const auto& host : changes.removed) {
        remoteStates_.erase(host);
        tracker_->setRemoteHostConnected(host, false);
    }
    for (const auto& host : changes.started) remoteStates_[host] = RemoteStreamState::connecting();
    for (auto& [host, message] : changes.failures) remoteActions_->setMessage(host, std::move(message));
    changed();
}

void AppController::remoteStreamStateChanged(const std::string& host, uint64_t stream, const RemoteStreamState& state) {
    checkOnMain(__func__);
    if (!remoteStreams_->isCurrent(host, stream)) return;
    tracker_->setRemoteHostConnected(host, state.kind == RemoteStreamState::Kind::connected);
    remoteStates_[host] = state;
    changed();
}

std::expected<void, std::string> AppController::addRemoteHost(const std::string& alias) {
    checkOnMain(__func__);
    const auto trimmed = RemoteHostAlias::trimmed(alias);
    if (trimmed.empty()) return {};
    if (auto valid = RemoteHostAlias::check(trimmed); !valid) {
        AppLog::info("remote hosts: refused an alias");
        return valid;
    }
    auto hosts = prefs_.remoteHosts();
    if (std::find(hosts.begin(), hosts.end(), trimmed) != hosts.end()) return {};
    hosts.push_back(trimmed);
    defaults_->set(Key::remoteHosts, nlohmann::json(hosts));
    applyRemoteHosts();
    return {};
}

void AppController::removeRemoteHost(const std::string& alias) {
    checkOnMain(__func__);
    auto hosts = prefs_.remoteHosts();
    std::erase(hosts, alias);
    defaults_->set(Key::remoteHosts, nlohmann::json(hosts));
    applyRemoteHosts();
}

void AppController::reconnectRemoteHost(const std::string& alias) {
    checkOnMain(__func__);
    remoteStreams_->remove(alias);
    applyRemoteHosts();
}

void AppController::installRemoteClaudePlugin(const std::string& host, std::function<void()> completion) {
    remoteActions_->run(RemoteHostActions::Action::installClaudePlugin, host, std::move(completion));
}

void AppController::removeRemoteClaudePlugin(const std::string& host, const std::filesystem::path& ssh,
                                             std::function<void()> completion) {
    remoteActions_->run(RemoteHostActions::Action::removeClaudePlugin, host, std::move(completion), ssh);
}

void AppController::installRemoteCodexHooks(const std::string& host, std::function<void()> completion) {
    remoteActions_->run(RemoteHostActions::Action::installCodexHooks, host, std::move(completion));
}

void AppController::removeRemoteCodexHooks(const std::string& host, std::function<void()> completion) {
    remoteActions_->run(RemoteHostActions::Action::removeCodexHooks, host, std::move(completion));
}

void AppController::installRemoteZCodeHooks(const std::string& host, std::function<void()> completion) {
    remoteActions_->run(RemoteHostActions::Action::installZCodeHooks, host, std::move(completion));
}

void AppController::removeRemoteZCodeHooks(const std::string& host, std::function<void()> completion) {
    remoteActions_->run(RemoteHostActions::Action::removeZCodeHooks, host, std::move(completion));
}

const std::map<std::string, std::string>& AppController::remoteMessages() const { return remoteActions_->messages(); }

const std::set<std::string>& AppController::remoteBusy() const { return remoteActions_->busy(); }

void AppController::startCoreServices() {
    checkOnMain(__func__);
    if (!coreServicesStarted_) {
        coreServicesStarted_ = true;
        startTracking();
        applyRemoteHosts();
        runIntegrationStartup();
    }
    resumeWantedTakeover();
}

void AppController::runIntegrationStartup() {
    if (integrationStartupRan_) return;
    integrationStartupRan_ = true;
    adapters_->refreshStatuses(hop<>([](AppController& self) {
        self.autoInstallClaudeIfNeeded();
        const auto endpoint = self.tracker_->hookEndpoint();
        if (!endpoint || !endpoint->asUnixSocket()) return;
        const auto again = self.tracker_->hookEndpoint().value_or(HookEndpoint::unixSocket(self.hookSocketPath_));
        self.adapters_->upgradeOutdated(again, self.defaults_->string(Key::hookToken).value_or(""), nullptr);
    }));
}

void AppController::autoInstallClaudeIfNeeded() {
    static constexpr std::string_view attemptedKey = "vazadar.app.claudeAutoInstallAttempted";
    if (onboardingDone_ || defaults_->boolean(attemptedKey).value_or(false)) return;
    if (!adapters_->enabledAgents().contains(AgentKind::claudeCode) || !cliURL_) return;
    const auto status = adapters_->status();
    auto it = status.find(AgentKind::claudeCode);
    if (it == status.end() || it->second.kind() != IntegrationStatus::Kind::notInstalled) return;
    const auto endpoint = tracker_->hookEndpoint();
    if (!endpoint || !endpoint->asUnixSocket()) return;
    if (tracker_->hookServerState().kind != HookServerState::Case::listening) return;
    defaults_->set(attemptedKey, true);
    // Onboarding tells the user what this install did, and offers to undo it.
    std::weak_ptr<AppController> weak = weak_from_this();
    installIntegration(AgentKind::claudeCode, [weak] {
        auto self = weak.lock();
        if (!self) return;
        const auto statuses = self->adapters_->status();
        const auto found = statuses.find(AgentKind::claudeCode);
        const auto kind = found == statuses.end() ? std::nullopt : std::optional(found->second.kind());
        self->setClaudeOnboardingNotice(kind == IntegrationStatus::Kind::installed ? ClaudeOnboardingNotice::automaticInstall
                                        : kind == IntegrationStatus::Kind::needsRestartOfSessions
                                            ? ClaudeOnboardingNotice::automaticInstallRestart
                                            : ClaudeOnboardingNotice::automaticInstallError);
    });
}

void AppController::handleSessions(const std::vector<SessionSnapshot>& sessions) {
    checkOnMain(__func__);
    updateExpectedHookAgents();
    if (demoSceneID_) {
        realDemoSessions_ = sessions;
        return;
    }
    sessions_ = sessions;
    if (telemetry_) telemetry_->observe(sessions_);
    syncAwayTurns(sessions_);
    refreshTopicCatalog(false);

    const auto focused = focusedSession();
    if (allowHoldRequest_) {
        const auto& [uid, request] = *allowHoldRequest_;
        const bool live = focused && focused->uid() == uid && focused->pendingApproval &&
                          focused->pendingApproval->requestID == request.requestID;
        if (!live) resetKeyInteraction();
    }
    if (sendHoldState_) {
        const bool live = focused && focused->uid() == sendHoldState_->uid &&
                          focused->pendingQuestion == std::optional<PendingQuestionInfo>(sendHoldState_->info);
        if (!live) resetKeyInteraction();
    }

    const Date now = Date::now();
    pressMap_.update(sessions_, now);
    subagentPressMap_.update(sessions_, now);

    if (std::holds_alternative<PadMode::SubagentFocus>(frameLoop_->padMode().value)) {
        const auto planned = PadLayoutPlanner::plan(sessions_, frameLoop_->page(), frameLoop_->padMode());
        if (planned.layout.mode != frameLoop_->padMode()) setPadMode(planned.layout.mode);
    }
    focusedQuestionView(false);

    std::set<std::string> waiting;
    for (const auto& session : sessions_)
        if (session.activity == SessionActivity::waitingQuestion || session.activity == SessionActivity::waitingPermission)
            waiting.insert(session.uid());
    if (waiting != waitingIDs_) {
        waitingIDs_ = std::move(waiting);
        if (onAttentionChange_) onAttentionChange_();
    }
    changed();
}

void AppController::refreshTopicCatalog(bool starting) {
    if (auto* topics = dynamic_cast<SessionTopicTracking*>(tracker_.get())) {
        topicCatalog_ = topics->topicCatalog();
    } else {
        TopicSnapshot all;
        all.definition = TopicNavigationState::allDefinition();
        all.definition.name = TopicCopy::localized("topics.all");
        for (const auto& session : sessions_) {
            all.memberUIDs.insert(session.uid());
            all.placement.slots[session.uid()] = session.slot;
        }
        TopicCatalog catalog;
        catalog.topics.push_back(std::move(all));
        topicCatalog_ = std::move(catalog);
    }
    if (starting && !topicNavigation_.started) {
        topicNavigation_ = TopicNavigationState(TopicPreferences::load(*defaults_));
        topicNavigation_.catalogTopics(topicCatalog_);
    }
    const auto activeBefore = topicNavigation_.activeTopicID;
    topicNavigation_.sync(topicCatalog_);
    applyTopicNavigation(topicNavigation_.activeTopicID != activeBefore);
}

void AppController::applyTopicNavigation(bool resetInput) {
    if (resetInput) resetKeyInteraction();
    if (auto* topics = dynamic_cast<SessionTopicTracking*>(tracker_.get()))
        topics->applyTopicChange(topicNavigation_.preferences, topicNavigation_.referencedTopicIDs());
    topicPresentation_.reset();
    if (topicNavigation_.preferences.groupBy != TopicGrouping::none)
        topicPresentation_ = topicNavigation_.placement(topicCatalog_, sessions_);
    if (topicPresentation_) {
        if (topicPresentation_->active.definition.id != pressTopicID_) {
            topicPressMap_ = KeyPressMap();
            pressTopicID_ = topicPresentation_->active.definition.id;
        }
        topicPressMap_.update(sessions_, Date::now(), topicPresentation_->active.placement);
    }
    frameLoop_->setTopics(topicPresentation_, topicPresentation_ ? topicNavigation_.activePage() : frameLoop_->page(),
                          sessions_);
}

std::optional<SessionSnapshot> AppController::focusedSession() const {
    const auto mode = frameLoop_->padMode();
    const auto* focus = std::get_if<PadMode::Focus>(&mode.value);
    if (!focus) return std::nullopt;
    for (const auto& session : sessions_)
        if (session.uid() == focus->uid) return session;
    return std::nullopt;
}

void AppController::setPadMode(const PadMode& mode) {
    if (frameLoop_->padMode() == mode) return;
    resetKeyInteraction();
    frameLoop_->setPadMode(mode);
    if (demoSceneID_ && !demoFocusCommand_) demoNavigation_ = mode;
}

void AppController::presentBackgroundSessionsPromptIfNeeded() {
    checkOnMain(__func__);
    static constexpr std::string_view shownKey = "vazadar.app.backgroundSessionsPromptShown";
    if (defaults_->boolean(Key::showBackgroundSessions).value_or(false)) return;
    if (defaults_->boolean(shownKey).value_or(false)) return;
    // Nobody to ask (no screen): the question waits for a run that can show it.
    if (!presentBackgroundSessionsPrompt_) return;
    defaults_->set(shownKey, true);
    AppLog::log("sessions: Claude Code background sessions hidden; asking once whether to show them");
    BackgroundSessionsPrompt prompt{
        "Show background sessions?",
        "Claude Code is running sessions in the background, from agent view or claude --bg. Vazadar can show them on "
        "the keypad and phone pad like your other sessions. You can change this later in Settings.",
        "Show Them", "Not Now"};
    presentBackgroundSessionsPrompt_(prompt, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->acceptBackgroundSessions();
    });
}

void AppController::acceptBackgroundSessions() {
    checkOnMain(__func__);
    defaults_->set(Key::showBackgroundSessions, true);
    if (coreServicesStarted_) {
        startTracking();
        applyRemoteHosts();
    }
}

bool AppController::rememberAllowedFingerprints(const std::vector<ExternalAdapterAllowance>& adapters,
                                                const AppPrefs& prefs) {
    const auto outcome = AllowedFingerprints::remember(adapters, prefs);
    for (const auto& agent : outcome.changed)
        AppLog::log("adapter api: " + agent.rawValue + " changed since it was allowed; asking again");
    return outcome.stored || !outcome.changed.empty();
}

// ---- Keypad ownership ----

bool AppController::shouldWakeLogi() {
    if (handbackDispatched_) return false;
    const auto held = [](const TakeoverState& s) { return s.isSeized() || isSeizing(s); };
    const bool wake = held(takeover_) || held(device_->state());
    if (wake) handbackDispatched_ = true;
    return wake;
}

void AppController::resetKeyInteraction() {
    if (keyInput_) keyInput_->reset();
    if (phoneKeyInput_) phoneKeyInput_->reset();
    activePhoneConnectionID_.reset();
    activePhoneInputTicket_.reset();
    if (allowHoldRequest_) frameLoop_->setAllowHold(false);
    if (sendHoldState_) frameLoop_->setSendHold(false);
    allowHoldRequest_.reset();
    sendHoldState_.reset();
    phonePad_->refreshLayout();
    hardwareContacts_.clear();
}

void AppController::requestTakeover(bool takeOver) {
    checkOnMain(__func__);
    AppLog::info(std::string("takeover request: ") + (takeOver ? "on" : "off") + " (state " + describe(takeover_) + ")");
    lastAutoTakeoverFailure_.reset();
    if (!takeOver) {
        testInput_->invalidate(testInputInvalidStatus);
        resetKeyInteraction();
        wantsTakeover_ = false;
        frameLoop_->stop();
        handover_->release(shouldWakeLogi());
        changed();
        return;
    }
    wantsTakeover_ = true;
    releasedForSleep_ = false;
    handbackDispatched_ = false;
    if (isReleased(takeover_) || takeover_.errorMessage()) handover_->seize();
    changed();
}

void AppController::resumeWantedTakeover() {
    checkOnMain(__func__);
    if (!wantsTakeover_ || releasedForSleep_ || !isReleased(takeover_)) return;
    if (lastAutoTakeoverFailure_ && uptime() - *lastAutoTakeoverFailure_ < takeoverRetryGuard) return;
    handover_->seize();
}

void AppController::systemWillSleep() {
    checkOnMain(__func__);
    setDisplayAwayForRelay(true);
    phonePad_->setLocked(false, {});
    testInput_->invalidate(testInputInvalidStatus);
    resetKeyInteraction();
    if (!takeover_.isSeized()) return;
    AppLog::info("system sleep: handing the keypad to Options+");
    releasedForSleep_ = true;
    frameLoop_->stop();
    handover_->releaseNow(false);
}

void AppController::resumeAfterWake() {
    checkOnMain(__func__);
    setDisplayAwayForRelay(displayAway_.any());
    if (started_ && requiresAccount_) account_->refresh(false, true, nullptr);
    if (!releasedForSleep_) return;
    releasedForSleep_ = false;
    AppLog::info("system wake: taking the keypad back");
    resumeWantedTakeover();
}

UpdateIdleFacts AppController::updateIdleFacts() const {
    checkOnMain(__func__);
    UpdateIdleFacts facts;
    facts.pendingInteraction = anySessionAwaitingKeypad();
    facts.keyHeld = keyInput_->downKey() || keyInput_->isPageButtonHeld() || keyInput_->popoverKey();
    facts.focusViewOpen = !std::holds_alternative<PadMode::Grid>(frameLoop_->padMode().value);
    facts.keypadIdleSec = std::max(0.0, Date::now().timeIntervalSince(frameLoop_->lastInputAt()));
    facts.midHandover = isSeizing(takeover_) || releasedForSleep_;
    return facts;
}

std::expected<void, std::string> AppController::prepareForUpdateHandover() {
    checkOnMain(__func__);
    wantsTakeover_ = false;
    frameLoop_->stop();
    handover_->releaseNow(false);
    changed();
    if (isReleased(device_->state()) || isDisconnected(device_->state())) {
        AppLog::info("update handover: released");
        return {};
    }
    return std::unexpected("The keypad could not be released. Unplug it for 10 seconds before updating.");
}

// ---- Keypad status and input ----

void AppController::handleDeviceState(const TakeoverState& state) {
    checkOnMain(__func__);
    if (state == takeover_) return;
    AppLog::info("device state: " + describe(state));
    takeover_ = state;
    refreshPopoverLayout(false);
    keypadProblemState_.update(state);
    keypadProblem_ = keypadProblemState_.message;
    publishPaneHostState();
    refreshLivePermissions();
    if (!state.isSeized()) testInput_->invalidate(testInputInvalidStatus);
    resetKeyInteraction();
    if (state.isSeized()) {
        handbackDispatched_ = false;
        applyBrightness(true);
        if (!wantsTakeover_) {
            requestTakeover(false);
            publishPaneHostState();
            changed();
            return;
        }
        if (keysWhileAway_ == KeysWhileAway::suspended) frameLoop_->suspend();
    } else if (auto message = state.errorMessage()) {
        lastAutoTakeoverFailure_ = uptime();
        if (telemetry_) telemetry_->recordError(ErrorCounter::keypadOpen);
        AppLog::info("keypad problem: " + *message);
    } else {
        handbackDispatched_ = false;
        // After shutdown the keypad stays with the vendor's software.
        if (isReleased(state) && started_) resumeWantedTakeover();
    }
    updateLoopMode();
    publishPaneHostState();
    changed();
}

void AppController::updateLoopMode() {
    checkOnMain(__func__);
    if (!started_) return;
    LoopModeRule rule;
    rule.seized = takeover_.isSeized();
    rule.wantsTakeover = wantsTakeover_;
    rule.keysWhileAway = keysWhileAway_;
    rule.awayEnabled = awayEnabled_;
    rule.phones = phonePadStatus_;
    rule.previewClients = previewClients_;
    rule.popoverVisible = popoverVisible_;
    rule.paneDemand = paneDemandMode_;
    frameLoop_->setMode(rule.mode());
}

void AppController::setPreviewClient(bool active) {
    checkOnMain(__func__);
    previewClients_ = std::max<int64_t>(previewClients_ + (active ? 1 : -1), 0);
    frameLoop_->setPreviewWanted(previewClients_ > 0 || (popoverVisible_ && !popoverUsesDetailTiles()));
    const bool paneCaps = !popoverVisible_ && previewClients_ == 0 && paneDemandMode_.kind == PaneDemandMode::Kind::live;
    frameLoop_->setPaneMaxFPS(paneCaps ? std::optional<int64_t>(paneDemandMode_.maxFPS) : std::nullopt);
    updateLoopMode();
}

void AppController::handleControlCommand(ControlCommand command, const std::function<void(ControlReply)>& reply) {
    checkOnMain(__func__);
    AppLog::info("control: " + std::string(toString(command)));
    switch (command) {
        case ControlCommand::on: requestTakeover(true); break;
        case ControlCommand::off: requestTakeover(false); break;
        case ControlCommand::toggle: toggleTakeover(); break;
        case ControlCommand::status: break;
    }
    reply(ControlReply{200, controlStatusJSON()});
}

std::string AppController::controlStatusJSON() const {
    const auto word = takeover_.errorMessage() ? std::string("error") : describe(takeover_);
    const auto waiting = waitingSessionCount();
    // fmt prints numbers the same in every locale.
    return fmt::format(R"({{"owner":"{}","state":"{}","fps":{:.1f},"sessions":{},"waiting":{}}})",
                       wantsTakeover_ ? "vazadar" : "options+", word, deviceStats_.committedFPS, sessions_.size(),
                       waiting);
}

void AppController::toggleTakeover() {
    checkOnMain(__func__);
    requestTakeover(!(wantsTakeover_ && (takeover_.isSeized() || isSeizing(takeover_))));
}

void AppController::identifyKeys() {
    checkOnMain(__func__);
    std::vector<KeyContent> keys;
    for (int64_t index = 0; index < 9; ++index)
        keys.push_back(KeyContent::notice(Notice{"Vazadar", "key " + std::to_string(index + 1),
                                                 index == 4 ? Notice::Tone::attention : Notice::Tone::neutral}));
    frameLoop_->setOverlay(PadLayout(std::move(keys), PadMode::grid()), 2.0);
}

void AppController::handleKeypadInput(const KeypadInputEvent& event) {
    checkOnMain(__func__);
    phonePad_->refreshLayout();
    const auto name = contactName(event);
    if (isPress(event)) hardwareContacts_.insert(name);
    else hardwareContacts_.erase(name);
    keyInput_->handleKey(event);
}

void AppController::handleKeypadInputUnavailable() {
    checkOnMain(__func__);
    testInput_->invalidate(testInputInvalidStatus);
    resetKeyInteraction();
}

KeypadSnapshotInput AppController::makeKeypadSnapshotInput(const FrameLoop::PadCapture& capture) const {
    KeypadSnapshotInput input;
    input.date = Date::now();
    input.timeZone = TimeZone::current();
    input.appVersion = AgentDescriptor::applicationVersion();
    input.build = AgentDescriptor::applicationVersion();
    const auto word = describe(takeover_);
    input.takeover = takeover_.errorMessage() ? "error" : word;
    input.driving = takeover_.isSeized() && wantsTakeover_ && capture.driving;
    input.jpegs.assign(capture.jpegs.begin(), capture.jpegs.end());
    input.layout = capture.layout;
    input.page = capture.plan.page;
    input.pageCount = capture.plan.pageCount;
    return input;
}

std::optional<std::filesystem::path> AppController::saveKeypadSnapshot(const std::filesystem::path& folder) {
    checkOnMain(__func__);
    assert(!frameLoop_->queue().isCurrent());
    const auto capture = frameLoop_->queue().sync([this] { return frameLoop_->capture(); });
    auto written = KeypadSnapshot::write(makeKeypadSnapshotInput(capture), folder, SnapshotPadComposer::make());
    if (!written) {
        AppLog::log("snapshot failed: " + written.error().description());
        lastError_ = "Keypad snapshot failed: " + written.error().description();
        changed();
        return std::nullopt;
    }
    AppLog::log("snapshot: " + written->string());
    return *written;
}

bool AppController::keypadDriving() {
    const auto capture = frameLoop_->queue().sync([this] { return frameLoop_->capture(); });
    return makeKeypadSnapshotInput(capture).driving;
}

// ---- System events ----

LockState AppController::currentLockState() const {
    if (testConfiguration_ && testConfiguration_->currentLockState) return testConfiguration_->currentLockState();
    if (testConfiguration_ && testConfiguration_->logindBusAddress)
        return LockState::from(LogindMonitor::readSession(testConfiguration_->logindBusAddress,
                                                          testConfiguration_->logindCallTimeout)
                                   .value_or(LoginSessionState{}));
    return LockState::current();
}

void AppController::installSystemObservers() {
    checkOnMain(__func__);
    SystemEventSource::Targets targets;
    std::weak_ptr<AppController> weak = weak_from_this();
    targets.lockChanged = [weak](bool locked) {
        auto self = weak.lock();
        if (!self) return;
        self->handleDisplayAwayChange(DisplayAway::locked, locked, locked ? "locked" : "unlocked");
        if (!locked) self->reconcileDisplayAway("unlocked");
    };
    targets.activeChanged = [weak](bool active) {
        if (auto self = weak.lock())
            self->handleDisplayAwayChange(DisplayAway::sessionInactive, !active,
                                          active ? "session active" : "session inactive");
    };
    targets.willSleep = [weak](std::function<void()> handBack) {
        if (auto self = weak.lock()) self->systemWillSleep();
        handBack();
    };
    targets.didWake = [weak] {
        if (auto self = weak.lock()) self->systemDidWake();
    };

    if (currentLockState().screenLocked) handleDisplayAwayChange(DisplayAway::locked, true, "locked");

    LogindMonitor::Options options;
    if (testConfiguration_) {
        options.busAddress = testConfiguration_->logindBusAddress;
        options.callTimeout = testConfiguration_->logindCallTimeout;
    }
    systemEvents_ = SystemEventSource::start(main_, std::move(targets), std::move(options));

    auto pending = preferencesApplyPending_;
    preferencesObserver_ = defaults_->addObserver([weak, main = main_, pending](const std::string&) {
        if (pending->exchange(true)) return;
        main->post([weak, pending] {
            pending->store(false);
            if (auto self = weak.lock()) self->applyPreferences();
        });
    });
    preferencesWatch_ = PreferencesFileWatch::start(defaults_);
    applyReduceMotion();
}

void AppController::handleDisplayAwayChange(DisplayAway reason, bool active, const std::string& label) {
    checkOnMain(__func__);
    if (!displayAway_.change(reason, active)) return;
    setDisplayAwayForRelay(displayAway_.any());
    AppLog::info("display: " + label);
    if (active) phonePad_->setLocked(false, {});
    applyDisplayState(label);
}

void AppController::reconcileDisplayAway(const std::string& label) {
    checkOnMain(__func__);
    if (displayAway_.reconcile(currentLockState()).empty()) return;
    setDisplayAwayForRelay(displayAway_.any());
    applyDisplayState(label);
}

void AppController::applyDisplayState(const std::string&) {
    KeysWhileAway keys = KeysWhileAway::live;
    if (displayAway_.contains(DisplayAway::sessionInactive)) keys = KeysWhileAway::suspended;
    else if (displayAway_.any()) {
        switch (prefs_.lockedMode()) {
            case LockedMode::all: keys = KeysWhileAway::live; break;
            case LockedMode::orbs: keys = KeysWhileAway::orbsOnly; break;
            case LockedMode::off: keys = KeysWhileAway::suspended; break;
        }
    }
    if (keys != keysWhileAway_) {
        keysWhileAway_ = keys;
        applyFrameTuning();
        updateLoopMode();
    }
    changed();
}

void AppController::setDisplayAwayForRelay(bool away) {
    displayAwayMirror_.set(away);
    displayAwayForRelay_ = away;
    phonePad_->setDisplayAway(away);
}

void AppController::appDidBecomeActive() {
    reconcileDisplayAway("app active");
    refreshLivePermissions();
}

void AppController::systemDidWake() { resumeAfterWake(); }

void AppController::applyReduceMotion() {
    const bool reduce = testConfiguration_ && testConfiguration_->reduceMotion ? testConfiguration_->reduceMotion()
                                                                               : ReduceMotionSetting::current();
    frameLoop_->setDetailTileLooks(DetailTileLooks{!reduce});
}

void AppController::applyBrightness(bool force) {
    const double stored = defaults_->number(Key::brightness).value_or(Key::Default::brightness);
    const double brightness = std::clamp(std::isfinite(stored) ? stored : 1.0, 0.3, 1.0);
    if (!force && appliedBrightness_ == brightness) return;
    appliedBrightness_ = brightness;
    device_->setBrightness(brightness);
}

FrameLoopTuning AppController::makeFrameTuning() const {
    FrameTuning::Inputs inputs;
    inputs.textHidden = keysWhileAway_ == KeysWhileAway::orbsOnly;
    inputs.agentPalettes = agentPaletteSpecs();
    for (const auto& adapter : externalAdapters_) {
        inputs.externalAgents.push_back(adapter.descriptor.id);
        if (!adapter.isRegistered || adapter.access != ExternalAdapterAccess::allowed || !adapter.icon) continue;
        inputs.adapterIcons.push_back(
            {adapter.descriptor.id, adapter.icon->png28, adapter.icon->png56, adapter.icon->appBundleID});
    }
    return FrameTuning::make(prefs_, inputs, *providerIcons_);
}

std::unordered_map<AgentKind, AdapterPaletteSpec> AppController::agentPaletteSpecs() const {
    std::unordered_map<AgentKind, double> hues;
    for (const auto& [agent, hue] : prefs_.agentHues()) hues.emplace(AgentKind(agent), hue);
    const bool anchor = defaults_->boolean(Key::oneAlarmColour).value_or(Key::Default::oneAlarmColour);
    std::vector<AgentDescriptor> outside;
    for (const auto& adapter : externalAdapters_) outside.push_back(adapter.descriptor);
    auto palettes = adapters_->agentPalettes(hues, anchor, outside);
    if (prefs_.colourKeysBy() == ColourKeysBy::state) {
        // One palette for every agent: keys are coloured by what the session is doing.
        const auto byState =
            AdapterPaletteSpec::fromStateColours(StateColours::fromDictionary(defaults_->dictionary(Key::stateColours)));
        for (auto& [agent, palette] : palettes) palette = byState;
    }
    return palettes;
}

void AppController::applyFrameTuning() {
    auto tuning = makeFrameTuning();
    if (appliedTuning_ == tuning) return;
    appliedTuning_ = tuning;
    frameLoop_->setTuning(tuning);
    ++tuningsApplied_;
}

void AppController::applyPreferences() {
    checkOnMain(__func__);
    ++preferencesApplications_;
    // Test input stays off unless the user opted in.
    if (!defaults_->boolean(Key::developerTestInput).value_or(false)) testInput_->invalidate(testInputOffStatus);
    frameLoop_->setTypefaces(prefs_.desktopMobileTypeface(), prefs_.keypadTypeface());
    changed();
    if (takeover_.isSeized()) applyBrightness(false);
    applyPhonePadState();
    applyAwayEnabled();
    applyReduceMotion();
    applyDisplayState("settings");
    if (coreServicesStarted_) {
        applyReorderPolicy();
        applyApproveFromKeypad();
        applyKeypadApprovalToIntegrations();
        startAdapterAPI(false);
    }
    applyFrameTuning();
    if (coreServicesStarted_) applyRemoteHosts();
    if (!adapters_->applyEnabledAgents(adapters_->enabledAgents()).empty()) publishPaneHostState();
    applyDemoAutomation();
    if (onAttentionChange_) onAttentionChange_();
    if (telemetry_) telemetry_->preferencesChanged();
}

}  // namespace vazadar
