#pragma once
// What the Features pane shows, built afresh on every render from what the services client
// publishes, and what moving a feature's switch does.
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Services/Client/FeaturesProjection.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesClientError.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureRowModel.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureToggleDecision.hpp"

namespace vazadar {

struct FeaturesPaneModel {
    std::vector<FeatureRowModel> rows;
    std::optional<std::string> connectionText;
    std::vector<FeatureDiagnosticLine> advanced;

    static FeaturesPaneModel build(const std::optional<FeaturesProjection>& features,
                                   const std::optional<ServicesClientError>& lastError, const std::string& socketPath,
                                   const std::vector<ServicesFeature>& order);

    static std::string title(ServicesFeature feature);
    static std::string caption(ServicesFeature feature, bool on);
    static std::vector<std::string> pendingWorkLines(ServicesFeature feature, const AcceptedWorkProjection& work);
    static FeatureToggleDecision toggleDecision(ServicesFeature feature, bool enabled,
                                                const std::optional<FeaturesProjection>& features);
    // The detail lines of one feature's status.
    static std::vector<FeatureDiagnosticLine> diagnostics(const FeatureStatusProjection& status);

    bool operator==(const FeaturesPaneModel&) const = default;
};

}  // namespace vazadar
