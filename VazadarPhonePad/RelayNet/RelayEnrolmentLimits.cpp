#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"

#include "VazadarPhonePad/RelayNet/RelayClient.hpp"

namespace vazadar::RelayEnrolmentLimits {

std::vector<std::string> defaultEndpoints(const PreferencesStore& defaults) {
    auto base = RelayClient::defaultBaseURL(defaults);
    return base ? std::vector<std::string>{*base} : std::vector<std::string>{};
}

}  // namespace vazadar::RelayEnrolmentLimits
