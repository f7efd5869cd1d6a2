#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

PagerBarMetrics PagerBarMetrics::load(const PreferencesStore& defaults, bool developerBuild) {
    PagerBarMetrics metrics;
    if (!developerBuild) return metrics;
    if (auto stored = defaults.number(heightKey); stored && std::isfinite(*stored))
        metrics.height = std::clamp(*stored, 28.0, 48.0);
    metrics.bottomCorners = defaults.string(bottomCornersKey) == "mockup" ? BottomCorners::mockup : BottomCorners::frame;
    return metrics;
}

bool isDeveloperBuild() {
#if defined(VAZADAR_DEVELOPER_BUILD) && VAZADAR_DEVELOPER_BUILD
    return true;
#else
    return false;
#endif
}

}  // namespace vazadar
