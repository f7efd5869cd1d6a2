#pragma once
// A timing curve from (0, 0) to (1, 1) through two Bézier control points: y for a given x.
#include <algorithm>
#include <cmath>

namespace vazadar {

struct UnitCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static constexpr UnitCurve easeInOut() { return {0.42, 0, 0.58, 1}; }
    static constexpr UnitCurve easeOut() { return {0, 0, 0.58, 1}; }

    // The x at which the curve reaches y; y grows monotonically when control y lies in 0...1.
    double inverse(double y) const {
        y = std::clamp(y, 0.0, 1.0);
        double lo = 0, hi = 1, t = y;
        for (int i = 0; i < 60; ++i) {
            t = (lo + hi) / 2;
            if (coordinate(t, y1, y2) < y) lo = t;
            else hi = t;
        }
        return coordinate(t, x1, x2);
    }

    double operator()(double x) const {
        x = std::clamp(x, 0.0, 1.0);
        // Bisection on the curve's parameter: x(t) grows monotonically for control x in 0...1.
        double lo = 0, hi = 1, t = x;
        for (int i = 0; i < 60; ++i) {
            t = (lo + hi) / 2;
            if (coordinate(t, x1, x2) < x) lo = t;
            else hi = t;
        }
        return coordinate(t, y1, y2);
    }

private:
    static double coordinate(double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    }
};

}  // namespace vazadar
