#pragma once
// Still orbs for the places without an orb provider (settings pages, onboarding): one picture
// per state, kept (64 at most; emptied whole) so a repainted page draws no new orb, from one
// shared raster cache instead of a renderer per evaluation. Main thread only.
#include <QImage>

#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/DetailTiles/OrbRasterCache.hpp"

namespace vazadar {

class StillOrbImages {
public:
    static constexpr size_t limit = 64;
    static constexpr int64_t maxPixels = 512;
    static int64_t clampedPixels(int64_t pixels) { return pixels < 1 ? 1 : pixels > maxPixels ? maxPixels : pixels; }

    StillOrbImages() { cache_.setVisible(true); }

    // The state's orb at its pixel size (clamped to 1...512); null when it cannot be drawn.
    QImage image(OrbImageState state, double now);
    size_t count() const { return images_.size(); }

private:
    OrbRasterCache cache_;
    std::vector<std::pair<OrbImageState, QImage>> images_;
};

}  // namespace vazadar
