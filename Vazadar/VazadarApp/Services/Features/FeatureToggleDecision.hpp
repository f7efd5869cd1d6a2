#pragma once
// The outcome of moving a feature's switch: ask first, or apply these intents.
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Services/Features/DisableConfirmation.hpp"

namespace vazadar {

struct FeatureToggleDecision {
    std::optional<DisableConfirmation> confirm;  // set: ask; else apply `intents`
    std::vector<FeaturesIntent> intents;

    bool operator==(const FeatureToggleDecision&) const = default;
};

}  // namespace vazadar
