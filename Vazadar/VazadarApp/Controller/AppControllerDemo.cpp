// A demo scene's states on the pad, and the two settings keys a script steers scenes with.
#include <algorithm>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/AppHostLookups.hpp"
#include "Vazadar/VazadarApp/Controller/SessionLinks.hpp"
#include "Vazadar/VazadarApp/Sessions/PadSessionFeed.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar {

namespace {
constexpr std::string_view demoSceneKey = "vazadar.app.demoScene";
constexpr std::string_view demoFocusKey = "vazadar.app.demoFocus";

bool stopsDemo(const std::optional<std::string>& scene) {
    if (!scene || scene->empty()) return true;
    std::string lower = *scene;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return lower == "off" || lower == "none";
}
}  // namespace

void AppController::deliverDemoState(const DemoSceneState& state, const DemoScenePlaying* player) {
    checkOnMain(__func__);
    if (!player || player != demoPlayer_.get()) return;
    applyDemoState(state);
}

void AppController::applyDemoState(const DemoSceneState& state) {
    checkOnMain(__func__);
    if (!demoSceneID_ || state.revision < demoPublishRevision_) return;
    demoPublishRevision_ = state.revision;
    sessions_ = state.sessions;
    sessionFeed_->setDemoSessions(state.sessions);
    if (demoFocusCommand_) demoNavigation_ = SessionLinks::padModeForDemoFocusCommand(*demoFocusCommand_, sessions_);
    const auto mode = demoNavigation_.value_or(state.mode);
    if (frameLoop_->padMode() != mode) frameLoop_->setPadMode(mode);
    frameLoop_->setSceneApproval(state.approval);
    const Date now = Date::now();
    pressMap_.update(sessions_, now);
    subagentPressMap_.update(sessions_, now);
    std::set<std::string> waiting;
    for (const auto& session : sessions_)
        if (isWaiting(session.activity)) waiting.insert(session.uid());
    if (waiting != waitingIDs_) {
        waitingIDs_ = std::move(waiting);
        if (onAttentionChange_) onAttentionChange_();
    }
    changed();
}

void AppController::applyDemoAutomation() {
    checkOnMain(__func__);
    const auto scene = defaults_->string(demoSceneKey);
    const auto focus = defaults_->string(demoFocusKey);
    const bool sceneChanged = scene != lastDemoCommand_;
    if (!sceneChanged && focus == lastDemoFocusCommand_) return;
    const bool focusChanged = focus != lastDemoFocusCommand_;
    lastDemoCommand_ = scene;
    lastDemoFocusCommand_ = focus;
    if (focusChanged && demoSceneID_) {
        if (!focus && demoFocusCommand_) demoNavigation_.reset();
        demoFocusCommand_ = focus;
    }
    if (!sceneChanged) return;
    if (!stopsDemo(scene)) {
        AppLog::log("demo mode: scene " + *scene + " asked for; no scene player in this build");
        return;
    }
    demoFocusCommand_.reset();
    if (demoSceneID_) AppLog::log("demo mode: off asked for; no scene player in this build");
}

}  // namespace vazadar

// ---- Developer mode ----

namespace vazadar {

ServicesCoordinator& AppController::services() {
    if (!services_) {
        ServicesCoordinator::Dependencies dependencies;
        dependencies.main = main_;
        const auto& tests = testConfiguration_;
        dependencies.installPrefix = tests && tests->servicesInstallPrefix
                                         ? *tests->servicesInstallPrefix
                                         : AppPaths::executable().parent_path().parent_path();
        dependencies.servicesDirectory = AppPaths::servicesDirectory();
        dependencies.log = [](const std::string& line) { AppLog::info(line); };
        services_ = std::make_unique<ServicesCoordinator>(std::move(dependencies));
    }
    return *services_;
}

void AppController::setDeveloperMode(bool enabled) {
    checkOnMain(__func__);
    developerMode_ = enabled;
    applyDeveloperMode();
}

void AppController::applyDeveloperMode() {
    checkOnMain(__func__);
    ownerDeveloperMode_ = developerMode_;
    if (!ownerDeveloperMode_) servicesWindows_->closeAll();
    const bool fromInstall =
        (testConfiguration_ && testConfiguration_->servicesInstallPrefix) || runningFromAppBundle();
    services().synchronise(ServicesFacts{ownerDeveloperMode_}, started_, fromInstall && ownerDeveloperMode_);
}

}  // namespace vazadar
