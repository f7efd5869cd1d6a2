#include "Vazadar/VazadarApp/Services/Features/FeaturesPaneModel.hpp"

#include "Vazadar/VazadarApp/Services/Features/FeatureTexts.hpp"

namespace vazadar {

namespace {

std::string yesNo(const std::optional<bool>& value, const char* yes, const char* no) {
    return value ? (*value ? yes : no) : "Unknown";
}

std::string countText(const std::optional<int64_t>& count) { return count ? std::to_string(*count) : "Unknown"; }

}  // namespace

std::string FeaturesPaneModel::title(ServicesFeature feature) {
    switch (feature) {
        case ServicesFeature::sharedMemory: return "Shared Memory";
        case ServicesFeature::crosstalk: return "Crosstalk";
        case ServicesFeature::spawn: return "Spawn";
    }
    return "Shared Memory";
}

std::string FeaturesPaneModel::caption(ServicesFeature feature, bool on) {
    switch (feature) {
        case ServicesFeature::sharedMemory:
            return on ? "Share this project's knowledge with your coding agents."
                      : "Off: no new search or indexing. Removing sources and purging stay available.";
        case ServicesFeature::crosstalk:
            return on ? "Let your agent sessions send each other messages."
                      : "Off: no new messages or connections. Accepted deliveries still finish.";
        case ServicesFeature::spawn:
            return on ? "Start agent runs from a brief and review what they change."
                      : "Off: no new runs start and queued requests are held. Results and cancel stay available.";
    }
    return {};
}

std::vector<FeatureDiagnosticLine> FeaturesPaneModel::diagnostics(const FeatureStatusProjection& status) {
    std::vector<FeatureDiagnosticLine> lines{
        {"Switch", yesNo(status.toggle, "On", "Off")},
        {"In effect", yesNo(status.effective, "Yes", "No")},
        {"Reason", status.reason ? *status.reason + " (" + featureReasonText(status.reason) + ")" : "Unknown"},
        {"Health", status.health.value_or("Unknown")},
    };
    if (status.acceptedWork) {
        const auto& work = *status.acceptedWork;
        lines.push_back({"Running", countText(work.running)});
        lines.push_back({"Queued", countText(work.queued)});
        lines.push_back({"Deliveries", countText(work.deliveries)});
        lines.push_back({"Indexing", countText(work.indexing)});
    }
    return lines;
}

FeaturesPaneModel FeaturesPaneModel::build(const std::optional<FeaturesProjection>& features,
                                           const std::optional<ServicesClientError>& lastError,
                                           const std::string& socketPath, const std::vector<ServicesFeature>& order) {
    const FeaturesProjection projection = features.value_or(FeaturesProjection{});
    FeaturesPaneModel model;
    for (auto feature : order) {
        const FeatureStatusProjection status = projection.status(feature);
        FeatureRowModel row;
        row.feature = feature;
        row.toggleOn = status.toggle.value_or(false);
        row.title = title(feature);
        row.caption = caption(feature, row.toggleOn);
        std::tie(row.statusText, row.tone) = featureStatusLabel(status);
        row.diagnostics = diagnostics(status);
        model.rows.push_back(std::move(row));
    }
    if (lastError) model.connectionText = lastError->userMessage();
    model.advanced = {{"Helper socket", socketPath}, {"Protocol", "1"}};
    return model;
}

std::vector<std::string> FeaturesPaneModel::pendingWorkLines(ServicesFeature feature, const AcceptedWorkProjection& work) {
    std::vector<std::string> lines;
    if (auto line = countPhrase(work.running, "task running", "tasks running")) lines.push_back(*line);
    if (auto line = countPhrase(work.queued, "queued request", "queued requests"))
        lines.push_back(feature == ServicesFeature::spawn ? *line + ", held while Spawn is off" : *line);
    if (auto line = countPhrase(work.deliveries, "accepted message still being delivered",
                                "accepted messages still being delivered"))
        lines.push_back(*line);
    if (auto line = countPhrase(work.indexing, "indexing job in progress", "indexing jobs in progress"))
        lines.push_back(*line);
    return lines;
}

FeatureToggleDecision FeaturesPaneModel::toggleDecision(ServicesFeature feature, bool enabled,
                                                        const std::optional<FeaturesProjection>& features) {
    if (!enabled && features) {
        const auto* status = features->find(feature);
        if (status && status->acceptedWork && !status->acceptedWork->isIdle()) {
            DisableConfirmation confirmation;
            confirmation.feature = feature;
            confirmation.title = "Turn off " + title(feature) + "?";
            confirmation.workLines = pendingWorkLines(feature, *status->acceptedWork);
            return {confirmation, {}};
        }
    }
    return {std::nullopt, {FeaturesIntent::setEnabled(feature, enabled)}};
}

}  // namespace vazadar
