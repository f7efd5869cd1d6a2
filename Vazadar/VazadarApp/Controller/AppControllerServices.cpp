// The controller's agent integrations and session focus: how they are built from the settings
// and the tracker, and the calls the rest of the controller makes into them.
#include <algorithm>
#include <memory>
#include <mutex>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/AppHostLookups.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Integrations/IntegrationActions.hpp"
#include "Vazadar/VazadarApp/SessionFocus/DesktopActivation.hpp"
#include "Vazadar/VazadarApp/SessionFocus/HostAppActivator.hpp"
#include "Vazadar/VazadarApp/SessionFocus/RunningApplications.hpp"
#include "Vazadar/VazadarApp/SessionFocus/SessionFocus.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalBackendTabFocus.hpp"
#include "VazadarContracts/Services/ErrorCounter.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarIntegration/Antigravity/AntigravityIntegrationFactory.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeCLI.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeIntegrationFactory.hpp"
#include "VazadarIntegration/Codex/CodexIntegrationFactory.hpp"
#include "VazadarIntegration/KimiCode/KimiCodeIntegrationFactory.hpp"
#include "VazadarIntegration/ZCode/ZCodeIntegrationFactory.hpp"
#include "VazadarPlatform/Accessibility/ATSPIAccessibility.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {

using Key = VazadarSettingsKey;

// Whether the stored keypad-approval agents name Claude Code.
bool claudeApprovesFromKeypad(const PreferencesStore& defaults) {
    const auto agents = defaults.stringArray(Key::approveFromKeypad).value_or(Key::Default::approveFromKeypad());
    return std::find(agents.begin(), agents.end(), AgentKind::claudeCode.rawValue) != agents.end();
}

using Locator = std::function<std::optional<std::filesystem::path>()>;
using ExpectedHook = std::function<std::optional<std::pair<HookEndpoint, std::string>>()>;

// How long one scan of the running processes answers for an app: the integrations' status
// asks on every change of the controller, and a scan reads all of /proc.
constexpr double runningAppScanLifetime = 3.0;

// The executable of the agent's running desktop app.
Locator runningAppLocator(std::string bundleIdentifier) {
    struct Scan {
        std::mutex lock;
        std::optional<double> at;
        std::optional<std::filesystem::path> found;
    };
    auto scan = std::make_shared<Scan>();
    return [bundleIdentifier = std::move(bundleIdentifier), scan]() -> std::optional<std::filesystem::path> {
        std::lock_guard guard(scan->lock);
        const double now = monotonicSeconds();
        if (scan->at && now - *scan->at < runningAppScanLifetime) return scan->found;
        scan->found.reset();
        if (auto app = RunningApplications().first(bundleIdentifier))
            if (auto path = processExecutablePath(app->pid)) scan->found = std::filesystem::path(*path);
        scan->at = now;
        return scan->found;
    };
}

AdapterRegistry::Integrations standardIntegrations(std::weak_ptr<PreferencesStore> store,
                                                   std::weak_ptr<SessionTracker> tracker,
                                                   const std::optional<AppControllerTestConfiguration>& test) {
    const ExpectedHook expectedHook = [store, tracker]() -> std::optional<std::pair<HookEndpoint, std::string>> {
        auto defaults = store.lock();
        auto current = tracker.lock();
        if (!defaults || !current) return std::nullopt;
        auto endpoint = current->hookEndpoint();
        if (!endpoint) return std::nullopt;
        return std::pair{*endpoint, defaults->string(Key::hookToken).value_or("")};
    };
    AdapterRegistry::Integrations integrations;
    integrations.claude = ClaudeCodeIntegrationFactory::make([&](ClaudeCodeEnvironment& environment) {
        if (test && test->locateClaudeCLI) environment.locateCLI = test->locateClaudeCLI;
        environment.approvesFromKeypad = [store] {
            auto defaults = store.lock();
            return !defaults || claudeApprovesFromKeypad(*defaults);
        };
    });
    integrations.codex = CodexIntegrationFactory::make([&](CodexEnvironment& environment) {
        if (test && test->locateCodexApp) environment.locateApp = test->locateCodexApp;
        environment.expectedHook = expectedHook;
    });
    integrations.zcode = ZCodeIntegrationFactory::make([&](ZCodeEnvironment& environment) {
        environment.locateApp = runningAppLocator("dev.zcode.app");
        environment.expectedHook = expectedHook;
    });
    integrations.antigravity = AntigravityIntegrationFactory::make([&](StatusHookEnvironment& environment) {
        environment.locateApp = runningAppLocator("com.google.antigravity");
        environment.expectedHook = expectedHook;
    });
    integrations.kimiCode = KimiCodeIntegrationFactory::make([&](StatusHookEnvironment& environment) {
        environment.locateApp = KimiCodeIntegrationFactory::locator(environment.home, runningAppLocator("com.kimi.code.desktop"));
        environment.expectedHook = expectedHook;
    });
    return integrations;
}

}  // namespace

void AppController::buildIntegrations() {
    std::weak_ptr<SessionTracker> tracker = tracker_;
    AdapterRegistry::Tracker hooks;
    hooks.setEnabledAgents = [tracker](std::unordered_set<AgentKind> agents) {
        if (auto t = tracker.lock()) t->setEnabledAgents(std::move(agents));
    };
    hooks.hookHealth = [tracker](const AgentKind& kind) {
        auto t = tracker.lock();
        return t ? t->hookHealth(kind) : AgentHookHealth{};
    };
    registry_ = AdapterRegistry::create(*main_, defaults_, std::move(hooks),
                                        standardIntegrations(defaults_, tracker_, testConfiguration_));
    adapters_ = registry_;

    IntegrationActions::Dependencies actions;
    actions.registry = registry_;
    actions.trackerEndpoint = [tracker]() -> std::optional<HookEndpoint> {
        auto t = tracker.lock();
        if (!t || t->hookServerState().kind != HookServerState::Case::listening) return std::nullopt;
        return t->hookEndpoint();
    };
    actions.hookSocketPath = hookSocketPath_;
    actions.hookToken = [store = std::weak_ptr<PreferencesStore>(defaults_)] {
        auto defaults = store.lock();
        return defaults ? defaults->string(Key::hookToken).value_or("") : std::string();
    };
    actions.updateExpectedHookAgents = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->updateExpectedHookAgents();
    };
    actions.cliPath = [weak = weak_from_this()]() -> std::optional<std::filesystem::path> {
        auto self = weak.lock();
        if (!self || !self->cliURL_) return std::nullopt;
        return std::filesystem::path(*self->cliURL_);
    };
    actions.cliVersionRead = [weak = weak_from_this()](std::optional<std::string> version) {
        auto self = weak.lock();
        if (!self) return;
        self->cliVersion_ = std::move(version);
        self->changed();
    };
    actions.installFailed = [weak = weak_from_this()](const AgentKind&) {
        auto self = weak.lock();
        if (self && self->telemetry_) self->telemetry_->recordError(ErrorCounter::integrationInstall);
    };
    integrationActions_ = std::make_unique<IntegrationActions>(*main_, std::move(actions));
    claudeApprovesFromKeypad_ = claudeApprovesFromKeypad(*defaults_);
}

void AppController::buildSessionFocus() {
    std::weak_ptr<AppController> weak = weak_from_this();
    std::weak_ptr<SessionTracker> tracker = tracker_;
    auto activator = std::make_shared<HostAppActivator>();
    SessionFocus::Dependencies deps;
    deps.main = main_.get();
    deps.log = [](std::string_view line) { AppLog::log(line); };
    deps.accessibility = ATSPIAccessibility::shared();
    deps.terminalTabFocus = std::make_shared<TerminalBackendTabFocus>(TerminalTools::standard(), activator);
    deps.openSessionURL = &DesktopActivation::openLink;
    deps.activateApp = [activator](const std::string& bundleIdentifier) {
        return DesktopActivation::activateRunningApp(RunningApplications(), *activator, bundleIdentifier);
    };
    deps.activateHostOfPID = [activator](int32_t pid) { return activator->activateHost(pid); };
    deps.zcodeTaskTitle = [tracker](const std::string& taskID) -> std::optional<std::string> {
        auto t = tracker.lock();
        return t ? t->zcodeTaskTitle(taskID) : std::nullopt;
    };
    deps.kimiSessionTitle = [tracker](const std::string& sessionID) -> std::optional<std::string> {
        auto t = tracker.lock();
        return t ? t->kimiSessionTitle(sessionID) : std::nullopt;
    };
    deps.acknowledgeSession = [tracker](const std::string& uid) {
        if (auto t = tracker.lock()) t->markRead(uid);
    };
    deps.notePadInput = [tracker] {
        if (auto t = tracker.lock()) t->notePadInput();
    };
    deps.demoScenePlaying = [weak] {
        auto self = weak.lock();
        return self && self->demoSceneID_.has_value();
    };
    deps.setLastError = [weak](const std::string& message) {
        if (auto self = weak.lock()) {
            self->lastError_ = message;
            self->changed();
        }
    };
    deps.claudeConfigDirectory = AppHostLookups::claudeConfigDirectory();
    if (testConfiguration_ && testConfiguration_->adjustSessionFocus) testConfiguration_->adjustSessionFocus(deps);
    sessionFocus_ = std::make_shared<SessionFocus>(std::move(deps));
}

void AppController::focusSession(const SessionSnapshot& session) {
    checkOnMain(__func__);
    sessionFocus_->focusSession(session);
}

void AppController::setAgent(const AgentKind& kind, bool enabled) {
    checkOnMain(__func__);
    const bool wasEnabled = registry_->enabledAgents().contains(kind);
    if (auto* adapter = registry_->builtinAdapter(kind)) adapter->setEnabled(enabled);
    if (enabled && !wasEnabled) scheduleIntegrationRefresh();
}

void AppController::installIntegration(const AgentKind& kind, std::function<void()> completion) {
    checkOnMain(__func__);
    if (kind == AgentKind::claudeCode) setClaudeOnboardingNotice(std::nullopt);
    integrationActions_->installIntegration(kind, std::move(completion));
}

void AppController::uninstallIntegration(const AgentKind& kind, std::function<void()> completion) {
    checkOnMain(__func__);
    if (kind == AgentKind::claudeCode) setClaudeOnboardingNotice(std::nullopt);
    integrationActions_->uninstallIntegration(kind, std::move(completion));
}

void AppController::refreshClaudeCodeStatus(std::function<void()> completion) {
    checkOnMain(__func__);
    integrationActions_->refreshClaudeCodeStatus(std::move(completion));
}

void AppController::setClaudeOnboardingNotice(std::optional<ClaudeOnboardingNotice> notice) {
    if (claudeOnboardingNotice_ == notice) return;
    claudeOnboardingNotice_ = notice;
    changed();
}

void AppController::scheduleIntegrationRefresh() {
    checkOnMain(__func__);
    const auto listensOnSocket = [](const AppController& self) {
        const auto endpoint = self.tracker_->hookEndpoint();
        return self.coreServicesStarted_ && endpoint && endpoint->asUnixSocket();
    };
    if (!listensOnSocket(*this)) return;
    registry_->refreshStatuses(hop<>([listensOnSocket](AppController& self) {
        if (!listensOnSocket(self)) return;
        self.registry_->upgradeOutdated(self.integrationActions_->endpoint(),
                                        self.defaults_->string(Key::hookToken).value_or(""),
                                        self.hop<>([](AppController& again) { again.updateExpectedHookAgents(); }));
    }));
}

void AppController::locateClaudeCLI() {
    std::optional<std::filesystem::path> cli;
    if (auto claude = registry_->claude()) cli = claude->locateCLI();
    cliURL_ = cli ? std::optional<std::string>(cli->string()) : std::nullopt;
    cliVersion_.reset();
    if (!cli) return;
    // The version runs the command line: off the main queue, answered back on it.
    integrationQueue().async([weak = weak_from_this(), main = main_, cli = *cli] {
        auto version = ClaudeCodeCLI::version(cli);
        main->post([weak, version] {
            auto self = weak.lock();
            if (!self) return;
            self->cliVersion_ = version;
            self->changed();
        });
    });
}

SerialQueue& AppController::integrationQueue() {
    if (!integrationQueue_) integrationQueue_ = std::make_unique<SerialQueue>("com.vazadar.app.integrations");
    return *integrationQueue_;
}

void AppController::applyKeypadApprovalToIntegrations() {
    const bool approves = claudeApprovesFromKeypad(*defaults_);
    if (claudeApprovesFromKeypad_ == approves) return;
    if (!coreServicesStarted_) {
        // The start-up pass installs with the setting as it stands then.
        claudeApprovesFromKeypad_ = approves;
        return;
    }
    // One change at a time per agent: a setting changed meanwhile is applied when the registry
    // reports the running change done.
    if (registry_->busy().contains(AgentKind::claudeCode)) return;
    claudeApprovesFromKeypad_ = approves;
    AppLog::info(std::string("adapters: keypad approval for claude-code ") + (approves ? "on" : "off"));
    registry_->reinstallForKeypadApproval(
        AgentKind::claudeCode, integrationActions_->endpoint(), defaults_->string(Key::hookToken).value_or(""),
        hop<>([](AppController& self) { self.applyKeypadApprovalToIntegrations(); }));
}

}  // namespace vazadar
