#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"

namespace vazadar::RelayEnrolmentLimits {

const std::vector<std::string>& defaultEndpoints() {
    static const std::vector<std::string> endpoints{VAZADAR_RELAY_API_BASE};
    return endpoints;
}

}  // namespace vazadar::RelayEnrolmentLimits
