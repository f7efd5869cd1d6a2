#include "Vazadar/VazadarApp/Services/Client/ServicesFeature.hpp"

namespace vazadar {

std::string_view toString(ServicesFeature feature) {
    switch (feature) {
        case ServicesFeature::sharedMemory: return "shared_memory";
        case ServicesFeature::crosstalk: return "crosstalk";
        case ServicesFeature::spawn: return "spawn";
    }
    return "shared_memory";
}

std::optional<ServicesFeature> servicesFeatureFromString(std::string_view text) {
    for (auto feature : allServicesFeatures)
        if (toString(feature) == text) return feature;
    return std::nullopt;
}

}  // namespace vazadar
