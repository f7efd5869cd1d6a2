#pragma once
// The three features the services offer, in the order every list shows them.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

enum class ServicesFeature { sharedMemory, crosstalk, spawn };

inline constexpr std::array<ServicesFeature, 3> allServicesFeatures = {ServicesFeature::sharedMemory,
                                                                       ServicesFeature::crosstalk, ServicesFeature::spawn};

// "shared_memory", "crosstalk", "spawn".
std::string_view toString(ServicesFeature feature);
// Exactly those texts, case-sensitive.
std::optional<ServicesFeature> servicesFeatureFromString(std::string_view text);

}  // namespace vazadar
