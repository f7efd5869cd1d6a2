#pragma once
// The answer to "ui.features": every feature's status; elements that do not decode are dropped.
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Services/Client/FeatureStatusProjection.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesFeature.hpp"

namespace vazadar {

struct FeaturesProjection {
    std::vector<FeatureStatusProjection> features;

    // Nothing only when the value is not an object.
    static std::optional<FeaturesProjection> decode(const JSONValue& json);

    // The first status whose key is the feature's; nothing when none matches.
    const FeatureStatusProjection* find(ServicesFeature feature) const;
    // The same, or a status with every member absent.
    FeatureStatusProjection status(ServicesFeature feature) const;

    bool operator==(const FeaturesProjection&) const = default;
};

}  // namespace vazadar
