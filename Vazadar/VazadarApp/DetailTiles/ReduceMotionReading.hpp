#pragma once
// The desktop's reduce-motion wish read at most once per 2 seconds of a job clock. One per
// worker, used on its queue only.
#include <functional>
#include <optional>

namespace vazadar {

class ReduceMotionReading {
public:
    static constexpr double interval = 2.0;

    // The reader defaults to the desktop setting.
    explicit ReduceMotionReading(std::function<bool()> reader = {});

    // Reads again when the clock moved by `interval` or more (either way) since the last read.
    bool enabled(double now);
    int64_t reads() const { return reads_; }

private:
    std::function<bool()> reader_;
    std::optional<double> readAt_;
    bool value_ = false;
    int64_t reads_ = 0;
};

}  // namespace vazadar
