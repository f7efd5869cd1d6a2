#pragma once
// The fixed limits and constants of relay enrolment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The relay API base URL of this build (with its version path) as the only endpoint; empty
// when the build names no relay.
const std::vector<std::string>& defaultEndpoints();

}  // namespace vazadar::RelayEnrolmentLimits
