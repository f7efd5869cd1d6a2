#include "Vazadar/VazadarApp/DetailTiles/ReduceMotionReading.hpp"

#include <cmath>

#include "VazadarPlatform/System/ReduceMotionSetting.hpp"

namespace vazadar {

ReduceMotionReading::ReduceMotionReading(std::function<bool()> reader)
    : reader_(reader ? std::move(reader) : std::function<bool()>([] { return ReduceMotionSetting::current(); })) {}

bool ReduceMotionReading::enabled(double now) {
    if (!readAt_ || !(std::abs(now - *readAt_) < interval)) {
        value_ = reader_();
        readAt_ = now;
        ++reads_;
    }
    return value_;
}

}  // namespace vazadar
