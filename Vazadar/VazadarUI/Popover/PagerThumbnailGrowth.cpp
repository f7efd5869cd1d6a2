#include "Vazadar/VazadarUI/Popover/PagerThumbnailGrowth.hpp"

#include <algorithm>

#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

namespace vazadar {

double PagerThumbnailGrowth::width() const { return std::clamp(progress, 0.0, 1.0) * slot; }

double PagerThumbnailGrowth::opacity() const {
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    // Elapsed fraction of the width change, then the fade over its own shorter span.
    const double elapsed = PagerTween::moveCurve().inverse(inserting ? progress : 1 - progress);
    const double v = PagerTween::fadeCurve()(std::min(elapsed * duration / fadeDuration, 1.0));
    return inserting ? v : 1 - v;
}

}  // namespace vazadar
