// The controller's feedback: the window's model over the queue in the support folder, posting
// through the feedback sender and coming back on the main queue.
#include <set>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Feedback/FeedbackModel.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarFeedback/Upload/FeedbackSender.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarTelemetry/Environment/TelemetryEnvironment.hpp"
#include "VazadarTelemetry/Identity/MachineID.hpp"

namespace vazadar {

FeedbackDiagnostics AppController::makeFeedbackDiagnostics() const {
    const auto sample = makeTelemetrySample();
    std::set<std::string> agents;
    for (const auto& kind : sample.enabledAgents) agents.insert(kind.rawValue);
    const auto environment = TelemetryEnvironment::current(AgentDescriptor::applicationVersion(), TelemetryEnvironment::applicationBuild(), false);
    FeedbackDiagnostics::Settings settings;
    settings.autoTakeOverOnLaunch = defaults_->boolean(VazadarSettingsKey::autoTakeOverOnLaunch)
                                        .value_or(VazadarSettingsKey::Default::autoTakeOverOnLaunch);
    settings.showBackgroundSessions = defaults_->boolean(VazadarSettingsKey::showBackgroundSessions)
                                          .value_or(VazadarSettingsKey::Default::showBackgroundSessions);
    settings.keyActionsEnabled = true;
    settings.handoverOnSleep = true;
    return FeedbackDiagnostics::make(environment.appVersion, environment.build, environment.osVersion, sample.keypadConnected, agents,
                                     settings);
}

std::shared_ptr<FeedbackModel> AppController::feedbackModel() {
    checkOnMain(__func__);
    if (feedback_) return feedback_;
    if (!feedbackSender_) feedbackSender_ = std::make_shared<FeedbackSender>(std::string(FeedbackSender::defaultEndpoint()));
    FeedbackModel::Config config;
    config.folder = AppPaths::applicationSupport() / "Feedback";
    config.machineHash = MachineID::resolve(*defaults_, MachineID::platformUUID()).id;
    config.diagnostics = makeFeedbackDiagnostics();
    config.main = main_;
    config.send = [sender = std::weak_ptr(feedbackSender_), main = std::weak_ptr(main_)](const FeedbackPayload& payload,
                                                                                         std::function<void(bool)> done) {
        auto strong = sender.lock();
        if (!strong) return done(false);
        strong->send(payload, [main, done](std::optional<bool> accepted) {
            if (auto queue = main.lock()) queue->post([done, accepted] { done(accepted.value_or(false)); });
        });
    };
    auto made = FeedbackModel::make(std::move(config));
    if (!made) return nullptr;
    feedback_ = std::move(*made);
    return feedback_;
}

void AppController::setUpFeedback() {
    auto model = feedbackModel();
    if (!model) {
        AppLog::log("feedback queue unavailable; email fallback remains available");
        return;
    }
    model->start();
}

}  // namespace vazadar
