#include "VazadarRender/Keys/DitherPattern.hpp"

#include <algorithm>

#include "VazadarRender/Keys/LightQuantizer.hpp"

namespace vazadar {

DitherPattern::DitherPattern(uint32_t seed, int64_t side)
    : seed_(seed), side_(std::max<int64_t>(side, 0)), offsets_(static_cast<size_t>(side_ * side_)) {
    for (int64_t y = 0; y < side_; ++y) ditherOffsets(seed_, 0, y, side_, &offsets_[static_cast<size_t>(y * side_)]);
}

std::shared_ptr<const DitherPattern> DitherPatternCache::pattern(uint32_t seed, int64_t side) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const auto& p : patterns_)
            if (p->seed() == seed && p->side() == side) return p;
    }
    // Built outside the lock; two workers may build the same one, and either copy serves.
    auto made = std::make_shared<const DitherPattern>(seed, side);
    std::lock_guard<std::mutex> hold(lock_);
    patterns_.push_back(made);
    if (patterns_.size() > kept) patterns_.erase(patterns_.begin());
    return made;
}

}  // namespace vazadar
