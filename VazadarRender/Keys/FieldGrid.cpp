#include "VazadarRender/Keys/FieldGrid.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

namespace {

float smooth(float u) {
    u = std::min(std::max(u, 0.0f), 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

FieldGrid makeGrid(int64_t n, bool panel) {
    FieldGrid g;
    g.n = n;
    g.floorY = panel ? 1.08f : 1.22f;
    g.floorS = panel ? 0.8f : 0.85f;
    g.coord.resize(static_cast<size_t>(n));
    g.tz.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        float c = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        g.coord[i] = c;
        g.tz[i] = panel ? 0.35f + 0.65f * smooth((c - 0.45f) / 0.31f) : 0.5f + 0.5f * smooth((c - 0.28f) / 0.28f);
    }
    return g;
}

}  // namespace

const FieldGrid& FieldGrid::standardKey() {
    static const FieldGrid grid = makeGrid(keySide, false);
    return grid;
}

const FieldGrid& FieldGrid::standardPanel() {
    static const FieldGrid grid = makeGrid(panelSide, true);
    return grid;
}

FieldGrid FieldGrid::key(int64_t scale) {
    if (scale == 1) return standardKey();
    if (scale <= 0) {
        FieldGrid g;
        return g;
    }
    return makeGrid(keySide * scale, false);
}

FieldGrid FieldGrid::panel(int64_t scale) {
    if (scale == 1) return standardPanel();
    if (scale <= 0) {
        FieldGrid g;
        g.floorY = 1.08f;
        g.floorS = 0.8f;
        return g;
    }
    return makeGrid(panelSide * scale, true);
}

FieldGrid FieldGrid::taperingLastKeyRow(float strength) const {
    FieldGrid g = *this;
    for (int64_t i = 0; i < n; ++i) {
        float b = (coord[i] - 0.7281106f) / 0.2718894f;
        if (!(b >= 0)) continue;
        float target = 0.35f + 0.65f * smooth((b - 0.4f) / 0.22f);
        float excess = tz[i] - target;
        if (excess > 0) g.tz[i] = tz[i] - strength * excess;
    }
    return g;
}

}  // namespace vazadar
