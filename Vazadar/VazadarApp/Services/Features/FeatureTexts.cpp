#include "Vazadar/VazadarApp/Services/Features/FeatureTexts.hpp"

namespace vazadar {

std::string featureReasonText(const std::optional<std::string>& reason) {
    if (!reason) return "Unknown";
    if (*reason == "ok") return "Active";
    if (*reason == "toggle_off") return "Off";
    if (*reason == "client_denied") return "Client access denied";
    if (*reason == "provider_unavailable") return "Provider unavailable";
    if (*reason == "quota") return "Usage limit reached";
    return "Unknown";
}

std::pair<std::string, FeatureStatusTone> featureStatusLabel(const std::optional<FeatureStatusProjection>& status) {
    using enum FeatureStatusTone;
    if (!status) return {"Unknown", problem};
    if (status->health == "unavailable") return {"Unavailable", problem};
    if (status->health == "degraded") return {"Degraded", attention};
    if (status->health == "starting") return {"Starting", attention};
    if (status->effective == true) return {"Active", on};
    if (!status->toggle) return {"Unknown", problem};
    if (!*status->toggle) return {"Off", off};
    return {featureReasonText(status->reason), attention};
}

std::optional<std::string> countPhrase(std::optional<int64_t> count, std::string_view singular, std::string_view plural) {
    if (!count || *count < 1) return std::nullopt;
    return std::to_string(*count) + " " + std::string(*count == 1 ? singular : plural);
}

}  // namespace vazadar
