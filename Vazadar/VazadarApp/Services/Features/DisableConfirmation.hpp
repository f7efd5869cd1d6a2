#pragma once
// The question put to the user before a feature with pending work is switched off.
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Services/Features/FeaturesIntent.hpp"

namespace vazadar {

struct DisableConfirmation {
    ServicesFeature feature = ServicesFeature::sharedMemory;
    std::string title;  // "Turn off <title>?"
    std::vector<std::string> workLines;
    std::string cancelTitle = "Cancel work and turn off";
    std::string finishTitle = "Turn off, let work finish";
    std::string keepTitle = "Keep on";

    // What each choice sends.
    std::vector<FeaturesIntent> cancelIntents() const {
        return {FeaturesIntent::cancelAcceptedWork(feature), FeaturesIntent::setEnabled(feature, false)};
    }
    std::vector<FeaturesIntent> finishIntents() const { return {FeaturesIntent::setEnabled(feature, false)}; }

    bool operator==(const DisableConfirmation&) const = default;
};

}  // namespace vazadar
