#include "VazadarRender/Character/SceneEasing.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

double SceneEasing::value(double x) const {
    if (std::isnan(x)) x = 0;
    x = std::clamp(x, 0.0, 1.0);
    if (steps) {
        if (x >= 1) return 1;
        return std::floor(x * static_cast<double>(count)) / static_cast<double>(count);
    }
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    double lo = 0, hi = 1;
    for (int i = 0; i < 20; ++i) {
        double m = (lo + hi) / 2;
        double X = 3 * m * (1 - m) * (1 - m) * x1 + 3 * m * m * (1 - m) * x2 + m * m * m;
        if (X < x) lo = m;
        else hi = m;
    }
    double s = (lo + hi) / 2;
    return 3 * s * (1 - s) * (1 - s) * y1 + 3 * s * s * (1 - s) * y2 + s * s * s;
}

}  // namespace vazadar
