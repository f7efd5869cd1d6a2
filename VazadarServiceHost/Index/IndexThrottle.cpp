#include "VazadarServiceHost/Index/IndexThrottle.hpp"

#include <algorithm>
#include <chrono>

#include "VazadarPlatform/Process/ThreadIOPriority.hpp"

namespace vazadar {

std::string_view rawValue(IndexPauseReason reason) {
    switch (reason) {
        case IndexPauseReason::user: return "user";
        case IndexPauseReason::lowPower: return "low_power";
        case IndexPauseReason::thermal: return "thermal";
    }
    return "";
}

IndexThrottle::IndexThrottle(int64_t capBytesPerSecond, std::shared_ptr<PowerStateSourcing> power, std::function<double()> nowMs)
    : capBytesPerSecond_(capBytesPerSecond), power_(std::move(power)), nowMs_(std::move(nowMs)) {}

std::vector<IndexPauseReason> IndexThrottle::pauseReasons() const {
    std::vector<IndexPauseReason> reasons;
    if (userPaused_) reasons.push_back(IndexPauseReason::user);
    if (power_->isLowPowerModeEnabled()) reasons.push_back(IndexPauseReason::lowPower);
    const auto thermal = power_->thermalState();
    if (thermal == PowerStateSourcing::ThermalState::serious || thermal == PowerStateSourcing::ThermalState::critical)
        reasons.push_back(IndexPauseReason::thermal);
    return reasons;
}

std::optional<IndexThrottle::SliceCycle> IndexThrottle::sliceCycle() const {
    if (isPaused()) return std::nullopt;
    if (power_->isBatteryPowered()) return SliceCycle{10, 90};
    return SliceCycle{20, 60};
}

IndexThrottle::ReadAdmission IndexThrottle::admitRead(int64_t bytes) {
    const double now = nowMs_();
    std::erase_if(window_, [&](const Admission& entry) { return now - 1000 >= entry.ms; });
    int64_t used = 0;
    for (const Admission& entry : window_) used += entry.bytes;
    const int64_t allowed = std::min(std::max<int64_t>(0, capBytesPerSecond_ - used), bytes);
    if (allowed > 0) window_.push_back({now, allowed});
    const int64_t shortfall = bytes - allowed;
    if (shortfall < 1) return {allowed, 0};
    if (window_.empty()) return {allowed, 1000};
    int64_t sum = 0;
    for (const Admission& entry : window_) {
        sum += entry.bytes;
        if (sum >= shortfall) return {allowed, entry.ms + 1000 - now};
    }
    return {allowed, window_.back().ms + 1000 - now};
}

void IndexThrottle::applyDiskThrottleToCurrentThread() { (void)throttleCurrentThreadDiskIO(); }

double IndexThrottle::uptimeMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace vazadar
