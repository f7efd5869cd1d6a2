#include "VazadarPhonePad/RelayNet/RelayBackoffPolicy.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

namespace {

double cappedStep(const RelayBackoffPolicy& policy, int64_t failures) {
    const auto exponent = static_cast<double>(std::min<int64_t>(failures - 1, 16));
    return std::min(policy.maxSeconds, policy.baseSeconds * std::pow(2.0, exponent));
}

}  // namespace

RelayBackoffPolicy RelayBackoffPolicy::application() {
    return RelayBackoffPolicy{.baseSeconds = 1,
                              .maxSeconds = 60,
                              .unavailableThreshold = 10,
                              .pollFallbackFailureThreshold = 3,
                              .wsRetryFromPollSeconds = 900,
                              .pingIntervalSeconds = 60};
}

double RelayBackoffPolicy::failureDelay(int64_t failures) const {
    if (failures < 1) return 0;
    return std::min(maxSeconds, std::max(0.1, cappedStep(*this, failures)));
}

double RelayBackoffPolicy::delay(int64_t afterFailures, double jitter) const {
    if (afterFailures < 1) return 0;
    const double factor = jitter <= 0 ? 0.8 : 0.8 + 0.4 * std::min(jitter, 1.0);
    return std::min(maxSeconds, std::max(0.1, factor * cappedStep(*this, afterFailures)));
}

double RelayBackoffPolicy::pingInterval() const { return std::max(1.0, pingIntervalSeconds); }

}  // namespace vazadar
