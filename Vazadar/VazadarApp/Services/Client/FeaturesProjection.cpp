#include "Vazadar/VazadarApp/Services/Client/FeaturesProjection.hpp"

#include "Vazadar/VazadarApp/Services/Client/Lossy.hpp"

namespace vazadar {

std::optional<FeaturesProjection> FeaturesProjection::decode(const JSONValue& json) {
    if (!json.objectValue()) return std::nullopt;
    auto features = Lossy<FeatureStatusProjection>::values(json.member("features"));
    return FeaturesProjection{features ? std::move(*features) : std::vector<FeatureStatusProjection>{}};
}

const FeatureStatusProjection* FeaturesProjection::find(ServicesFeature feature) const {
    for (const auto& status : features)
        if (status.featureKey && servicesFeatureFromString(*status.featureKey) == feature) return &status;
    return nullptr;
}

FeatureStatusProjection FeaturesProjection::status(ServicesFeature feature) const {
    const auto* found = find(feature);
    return found ? *found : FeatureStatusProjection{};
}

}  // namespace vazadar
