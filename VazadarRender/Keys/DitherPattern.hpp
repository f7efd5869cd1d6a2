#pragma once
// The quantiser's dither offsets of one frame seed over a square from the origin, computed
// once and read by every key of the frame.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vazadar {

class DitherPattern {
public:
    DitherPattern(uint32_t seed, int64_t side);

    uint32_t seed() const { return seed_; }
    int64_t side() const { return side_; }
    // Row y's offsets, side() of them.
    const float* row(int64_t y) const { return &offsets_[static_cast<size_t>(y * side_)]; }

private:
    uint32_t seed_;
    int64_t side_;
    std::vector<float> offsets_;
};

// The patterns of the last few seeds, shared by the key workers of a frame pass.
class DitherPatternCache {
public:
    std::shared_ptr<const DitherPattern> pattern(uint32_t seed, int64_t side);

private:
    static constexpr size_t kept = 4;
    std::mutex lock_;
    std::vector<std::shared_ptr<const DitherPattern>> patterns_;  // newest last
};

}  // namespace vazadar
