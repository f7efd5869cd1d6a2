#pragma once
#include <functional>

#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/Keys/Travel.hpp"

namespace vazadar {

// Reaches the renderer's job resolver and frame pass from the tests.
class FrostedKeypadRendererTestAccess {
public:
    static KeyJobResolver& resolver(FrostedKeypadRenderer& r) { return r.resolver_; }
    static std::vector<KeyJob> resolveJobs(FrostedKeypadRenderer& r, const PadLayout& layout,
                                           const std::optional<DemoLoopClock>& clock, double t) {
        return r.pass_.resolveJobs(layout, clock, t);
    }
    static void setSeedOverride(FrostedKeypadRenderer& r, std::function<float(const SessionSnapshot&)> seed) {
        r.resolver_.seedOverride_ = std::move(seed);
    }
    static float focusBand(FrostedKeypadRenderer& r) { return r.resolver_.focusBand(); }
    static const std::vector<Travel>& travels(FrostedKeypadRenderer& r) { return r.resolver_.travels_; }
    static KeyWorker& worker(FrostedKeypadRenderer& r, int64_t index) { return r.pass_.worker(index); }
    static const std::array<std::optional<int64_t>, 9>& lastHashes(FrostedKeypadRenderer& r) {
        return r.pass_.lastHash_;
    }
    static std::optional<int32_t> lastQuality(FrostedKeypadRenderer& r, int64_t index) {
        return r.pass_.lastQuality_.at(static_cast<size_t>(index));
    }
    static size_t exportScratchCount(FrostedKeypadRenderer& r) { return r.pass_.exportScratch_.size(); }
};

}  // namespace vazadar
