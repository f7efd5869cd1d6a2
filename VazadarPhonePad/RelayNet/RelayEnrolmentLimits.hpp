#pragma once
// The fixed limits and constants of relay enrolment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vazadar {
class PreferencesStore;
}

namespace vazadar::RelayEnrolmentLimits {

inline constexpr int64_t messageVersion = 1;
inline constexpr int64_t capabilityVersion = 1;
inline constexpr size_t maxMessageBytes = 4096;
inline constexpr size_t maxEndpoints = 8;
inline constexpr size_t maxEndpointBytes = 256;
inline constexpr size_t maxMacIdBytes = 128;
inline constexpr size_t maxLabelBytes = 128;
inline constexpr size_t maxPushTokenBytes = 512;
inline constexpr double offerLifetime = 120;

// The relay's base address from the preferences as the only endpoint; empty when none is set
// (the relay is not configured).
std::vector<std::string> defaultEndpoints(const PreferencesStore& defaults);

}  // namespace vazadar::RelayEnrolmentLimits
