#include "VazadarSessions/Sources/Adapter/TokenBucket.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

TokenBucket::Take TokenBucket::take(Date now) {
    if (last) {
        double elapsed = std::max(0.0, now.timeIntervalSince(*last));
        double filled = tokens + elapsed * rate;
        tokens = filled < burst ? filled : burst;
    }
    last = now;
    if (tokens >= 1) {
        tokens -= 1;
        return {0, true};
    }
    double wait = std::ceil((1 - tokens) / rate);
    return {std::max<int64_t>(1, static_cast<int64_t>(wait)), false};
}

}  // namespace vazadar
