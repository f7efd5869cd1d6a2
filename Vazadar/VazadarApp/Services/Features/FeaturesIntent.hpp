#pragma once
// What the Features pane asks of the services: "features.set_enabled" or
// "features.cancel_accepted_work" for one feature.
#include "Vazadar/VazadarApp/Services/Client/ServicesFeature.hpp"

namespace vazadar {

struct FeaturesIntent {
    enum class Kind { setEnabled, cancelAcceptedWork };
    Kind kind = Kind::setEnabled;
    ServicesFeature feature = ServicesFeature::sharedMemory;
    bool enabled = false;  // setEnabled only

    static FeaturesIntent setEnabled(ServicesFeature feature, bool enabled) { return {Kind::setEnabled, feature, enabled}; }
    static FeaturesIntent cancelAcceptedWork(ServicesFeature feature) { return {Kind::cancelAcceptedWork, feature, false}; }

    bool operator==(const FeaturesIntent&) const = default;
};

}  // namespace vazadar
