// Live permissions, the accessibility recovery, derived values and small controller actions.
#include <algorithm>
#include <thread>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/AppHostLookups.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileStyle.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "VazadarPhonePad/Trust/AccountPhones.hpp"
#include "VazadarPlatform/Accessibility/AccessibilityTrustProbe.hpp"

namespace vazadar {

namespace {

// Each bus call of the trust probe; the probe runs on the main thread.
constexpr double trustProbeTimeout = 0.25;

}  // namespace

// ---- Live permission status ----

bool AppController::accessibilityTrusted() {
    if (testConfiguration_ && testConfiguration_->checkAccessibility) return testConfiguration_->checkAccessibility();
    AccessibilityTrustProbe::Options options;
    if (testConfiguration_) options.sessionBusAddress = testConfiguration_->accessibilityBusAddress;
    options.callTimeout = trustProbeTimeout;
    const auto result = AccessibilityTrustProbe::check(options);
    if (loggedAccessibilityTrust_ != result.trusted()) {
        loggedAccessibilityTrust_ = result.trusted();
        AppLog::log(result.trusted() ? "accessibility: the accessibility bus is usable"
                                     : "accessibility: not usable: " + result.problem);
    }
    return result.trusted();
}

void AppController::refreshLivePermissions() {
    checkOnMain(__func__);
    const bool blocked = keypadProblemState_.notPermitted;
    const bool trusted = accessibilityTrusted();
    const auto agents = prefs_.enabledAgents();
    const auto enabled = [&agents](const AgentKind& kind) {
        return std::find(agents.begin(), agents.end(), kind) != agents.end();
    };
    const bool zcode = enabled(AgentKind::zcode);
    const bool kimi = enabled(AgentKind::kimiCode);
    LivePermissionStatus status(!blocked, zcode, trusted, kimi, accessibilityResetFailed_);
    if (status != livePermissionStatus_) {
        livePermissionStatus_ = std::move(status);
        changed();
    }
    recoverAccessibilityIfNeeded(trusted, zcode || kimi);
}

// ---- Accessibility recovery ----

std::optional<std::string> AppController::currentSigningRequirement() const {
    if (testConfiguration_)
        return testConfiguration_->signingRequirement ? testConfiguration_->signingRequirement() : std::nullopt;
    // No update signing identity is read on Linux yet, so the flow stops here.
    return std::nullopt;
}

void AppController::recoverAccessibilityIfNeeded(bool trusted, bool needed) {
    checkOnMain(__func__);
    const auto current = currentSigningRequirement();
    const auto stored = defaults_->data(AccessibilityRecovery::requirementKey);
    if (trusted || !needed || !current || current->empty()) return;
    if (stored && *stored == *current) return;
    // Recorded before the onboarding test: an identity first seen before onboarding is never reset.
    defaults_->setData(AccessibilityRecovery::requirementKey, *current);
    if (!onboardingDone_) return;
    AppLog::log("accessibility: not trusted under a new signing identity; resetting Vazadar's own entry once, "
                "then asking for the accessibility prompt");
    if (!testConfiguration_) {
        runAccessibilityReset(weak_from_this(), main_);
        return;
    }
    auto result = testConfiguration_->resetAccessibilityEntry ? testConfiguration_->resetAccessibilityEntry()
                                                              : AccessibilityRecovery::ResetResult::failed("no test reset");
    if (result.isReset() && testConfiguration_->promptAccessibility) testConfiguration_->promptAccessibility();
    finishAccessibilityRecovery(result);
}

void AppController::runAccessibilityReset(std::weak_ptr<AppController> weak, std::shared_ptr<MainQueue> main) {
    // The reset blocks, so it never runs on the main thread. Linux has no system prompt that
    // grants accessibility, so a reset is followed by nothing more.
    std::thread([weak = std::move(weak), main = std::move(main)] {
        auto result = AccessibilityRecovery::reset(VazadarVariant::bundleIdentifier());
        main->post([weak, result = std::move(result)] {
            if (auto self = weak.lock()) self->finishAccessibilityRecovery(result);
        });
    }).detach();
}

void AppController::finishAccessibilityRecovery(const AccessibilityRecovery::ResetResult& result) {
    checkOnMain(__func__);
    if (const auto* reason = result.failureReason()) {
        AppLog::log("accessibility: reset failed (" + *reason + "); showing remove-and-add steps");
        accessibilityResetFailed_ = true;
    } else {
        AppLog::log("accessibility: own entry reset; accessibility prompt requested");
        accessibilityResetFailed_ = false;
    }
    refreshLivePermissions();
}

// ---- Small actions and derived values ----

void AppController::clearErrors() {
    checkOnMain(__func__);
    keypadProblem_.reset();
    publishPaneHostState();
    lastError_.reset();
    trackerError_.reset();
    changed();
}

bool AppController::popoverUsesDetailTiles() const {
    return popoverTileStyle(defaults_->string(popoverTileStyleKey)) == PopoverTileStyle::detail;
}

void AppController::setHookState(HookServerState state) {
    hookState_ = std::move(state);
    publishPaneHostState();
}

void AppController::publishPaneHostState() {
    PaneHostState state;
    state.host = "ready";
    state.takeoverActive = takeover_.isSeized() && wantsTakeover_;
    state.phonePad = defaults_->boolean(AppPrefs::phonePadEnabledKey).value_or(false);
    state.keypadConnected = !(takeover_ == TakeoverState::disconnected());
    state.keypadReleased = std::holds_alternative<TakeoverState::Released>(takeover_.value) || takeover_.errorMessage().has_value();
    state.phoneCount = std::max<int64_t>(phonePadStatus_.connected, 0);
    state.checkSetupStatus = "ok";
    paneEndpoint_->publishHostState(state);
}

std::function<bool()> AppController::developerModeProvider() const {
    return [weak = weak_from_this()] {
        auto self = weak.lock();
        return self && self->developerMode();
    };
}

std::function<TelemetrySample()> AppController::telemetrySampleProvider() const {
    return [weak = weak_from_this()] {
        if (auto self = weak.lock()) return self->makeTelemetrySample();
        return TelemetrySample::empty(TelemetrySettings::defaults());
    };
}

TelemetrySample AppController::makeTelemetrySample() const {
    TelemetrySample sample;
    sample.sessions = sessions_;
    sample.keypadConnected = !std::holds_alternative<TakeoverState::Disconnected>(takeover_.value);
    sample.keypadDriven = takeover_.isSeized() && wantsTakeover_;
    for (const auto& kind : prefs_.enabledAgents()) sample.enabledAgents.insert(kind);
    sample.allowedExternal = static_cast<int64_t>(prefs_.allowedExternalAgents().size());
    sample.settings = prefs_.telemetrySettings();
    return sample;
}

const std::shared_ptr<AccountPhoneListing>& AppController::accountPhones() {
    if (accountPhones_) return accountPhones_;
    // The user's own list only for the installed application, never under a test configuration.
    std::optional<std::filesystem::path> file;
    if (!testConfiguration_ && runningFromAppBundle()) file = AccountPhones::defaultFileURL();
    // The account controller fetches no phone list yet, so every fetch is unavailable.
    auto phones = AccountPhones::create(std::move(file), AccountPhones::Environment{});
    phones->setOwner(account_->phoneOwnerKey());
    accountPhones_ = std::move(phones);
    return accountPhones_;
}

void AppController::refreshAccountPhonesAfterSignIn() {
    main_->post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->accountPhones()->refresh(nullptr);
    });
}

}  // namespace vazadar
