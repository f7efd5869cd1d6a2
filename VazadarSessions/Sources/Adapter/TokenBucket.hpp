#pragma once
// A rate limiter refilled lazily at each take; the caller passes the time.
#include <cstdint>
#include <optional>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct TokenBucket {
    struct Take {
        int64_t retryAfter = 0;  // whole seconds, at least 1 on refusal
        bool admitted = false;
        bool operator==(const Take&) const = default;
    };

    double rate = 1;
    double burst = 1;
    double tokens = 1;
    std::optional<Date> last{};

    TokenBucket() = default;
    // A full bucket; `rate` must be positive.
    TokenBucket(double rate, double burst) : rate(rate), burst(burst), tokens(burst) {}

    // Refills from `last` (never for a clock that went back), moves `last` to `now` even when
    // refusing, then takes one whole token if there is one.
    Take take(Date now);

    bool operator==(const TokenBucket&) const = default;
};

}  // namespace vazadar
