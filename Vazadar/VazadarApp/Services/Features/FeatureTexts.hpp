#pragma once
// The short texts of feature states: a reason code's text, one feature's status text and
// tone, and the count phrases of pending work.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Vazadar/VazadarApp/Services/Client/FeatureStatusProjection.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureStatusTone.hpp"

namespace vazadar {

std::string featureReasonText(const std::optional<std::string>& reason);
// Nothing: no status for the feature.
std::pair<std::string, FeatureStatusTone> featureStatusLabel(const std::optional<FeatureStatusProjection>& status);
// "<count> <singular|plural>"; nothing for an absent count or one below 1.
std::optional<std::string> countPhrase(std::optional<int64_t> count, std::string_view singular, std::string_view plural);

}  // namespace vazadar
