#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace vazadar {

// Lets the first line of a run of repeated failures through, swallows the repetitions,
// summarises them at most once per interval and says when the run ends.
class RepeatedLogThrottle {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    RepeatedLogThrottle(std::string tag, double summaryInterval, WallClock now, std::function<void(const std::string&)> emit);
    RepeatedLogThrottle(std::string tag, std::function<void(const std::string&)> emit)
        : RepeatedLogThrottle(std::move(tag), 60, nullptr, std::move(emit)) {}

    void record(const std::string& signature, const std::string& message);
    void flush();

    // 2026-01-31T09:15:02.417Z
    static std::string isoTime(std::chrono::system_clock::time_point time);

private:
    std::string stopLine(int count, std::chrono::system_clock::time_point since) const;

    std::mutex lock_;
    std::string tag_;
    double summaryInterval_;
    WallClock now_;
    std::function<void(const std::string&)> emit_;
    std::optional<std::string> activeSignature_;
    std::optional<std::chrono::system_clock::time_point> firstSeenAt_;
    std::optional<std::chrono::system_clock::time_point> lastSummaryAt_;
    int suppressedTotal_ = 0;
    int suppressedSinceLastSummary_ = 0;
};

}  // namespace vazadar
