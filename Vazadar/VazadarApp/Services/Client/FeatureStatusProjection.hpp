#pragma once
// One feature's state as the services report it; every member optional.
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Services/Client/AcceptedWorkProjection.hpp"

namespace vazadar {

struct FeatureStatusProjection {
    std::optional<std::string> featureKey;
    std::optional<bool> toggle;
    std::optional<bool> effective;
    std::optional<std::string> reason;
    std::optional<std::string> health;
    std::optional<AcceptedWorkProjection> acceptedWork;

    // Nothing when the value is not an object or a member has another type.
    static std::optional<FeatureStatusProjection> decode(const JSONValue& json);

    bool operator==(const FeatureStatusProjection&) const = default;
};

}  // namespace vazadar
