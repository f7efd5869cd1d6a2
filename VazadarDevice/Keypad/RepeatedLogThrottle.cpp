#include "VazadarDevice/Keypad/RepeatedLogThrottle.hpp"

#include <ctime>

#include <fmt/format.h>

namespace vazadar {

RepeatedLogThrottle::RepeatedLogThrottle(std::string tag, double summaryInterval, WallClock now,
                                         std::function<void(const std::string&)> emit)
    : tag_(std::move(tag)),
      summaryInterval_(summaryInterval > 0 ? summaryInterval : 60),
      now_(now ? std::move(now) : WallClock([] { return std::chrono::system_clock::now(); })),
      emit_(std::move(emit)) {}

std::string RepeatedLogThrottle::isoTime(std::chrono::system_clock::time_point time) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    int64_t frac = ms - secs * 1000;
    time_t t = static_cast<time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
}

std::string RepeatedLogThrottle::stopLine(int count, std::chrono::system_clock::time_point since) const {
    return fmt::format("{} stopped (repeated {} times since {})", tag_, count, isoTime(since));
}

void RepeatedLogThrottle::record(const std::string& signature, const std::string& message) {
    auto now = now_();
    std::optional<std::string> first, second;
    {
        std::lock_guard guard(lock_);
        if (activeSignature_ && *activeSignature_ == signature) {
            ++suppressedTotal_;
            ++suppressedSinceLastSummary_;
            if (lastSummaryAt_ &&
                std::chrono::duration<double>(now - *lastSummaryAt_).count() >= summaryInterval_) {
                first = fmt::format("{} repeated {} times since {}", tag_, suppressedSinceLastSummary_,
                                    isoTime(*lastSummaryAt_));
                lastSummaryAt_ = now;
                suppressedSinceLastSummary_ = 0;
            }
        } else {
            if (activeSignature_ && suppressedTotal_ >= 1 && firstSeenAt_) first = stopLine(suppressedTotal_, *firstSeenAt_);
            activeSignature_ = signature;
            firstSeenAt_ = now;
            lastSummaryAt_ = now;
            suppressedTotal_ = 0;
            suppressedSinceLastSummary_ = 0;
            second = message;
        }
    }
    if (!emit_) return;
    if (first) emit_(*first);
    if (second) emit_(*second);
}

void RepeatedLogThrottle::flush() {
    std::string line;
    {
        std::lock_guard guard(lock_);
        if (!activeSignature_) return;
        line = (suppressedTotal_ >= 1 && firstSeenAt_) ? stopLine(suppressedTotal_, *firstSeenAt_) : tag_ + " stopped";
        activeSignature_.reset();
        firstSeenAt_.reset();
        lastSummaryAt_.reset();
        suppressedTotal_ = 0;
        suppressedSinceLastSummary_ = 0;
    }
    if (emit_) emit_(line);
}

}  // namespace vazadar
