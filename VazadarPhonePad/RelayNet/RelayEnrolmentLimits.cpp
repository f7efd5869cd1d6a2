#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"

namespace vazadar::RelayEnrolmentLimits {

const std::vector<std::string>& defaultEndpoints() {
    static const std::vector<std::string> endpoints = [] {
        const std::string base = VAZADAR_RELAY_API_BASE;
        return base.empty() ? std::vector<std::string>{} : std::vector<std::string>{base};
    }();
    return endpoints;
}

}  // namespace vazadar::RelayEnrolmentLimits
