#include "VazadarRender/Character/SceneAnimation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vazadar {

bool finiteMatrix(const cairo_matrix_t& m) {
    double det = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(det) && det != 0 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

double SceneAnimation::progress(double time, double phase, std::optional<double> clockPhaseSeconds) const {
    if (clockPhaseSeconds) {
        double cycles = std::max(std::round(60.0 / duration), 1.0);
        double x = cycles * phase / 60.0 + cycles * *clockPhaseSeconds / 60.0;
        double p = x - std::floor(x);
        return std::isfinite(p) ? p : 0.0;
    }
    if (!std::isfinite(time)) return 0;
    double p = std::fmod(time, duration) / duration;
    if (p < 0) p += 1;
    return p >= 1 ? 0 : p;
}

std::optional<double> SceneAnimation::apply(cairo_t* cr, double time, double phase,
                                            std::optional<double> clockPhaseSeconds) const {
    double p = progress(time, phase, clockPhaseSeconds);
    size_t n = keyframes.size();
    size_t i = n - 2;
    if (p < keyframes.back().t) {
        for (size_t j = 0; j + 1 < n; ++j)
            if (keyframes[j + 1].t > p) {
                i = j;
                break;
            }
    }
    const auto& k0 = keyframes[i];
    const auto& k1 = keyframes[i + 1];
    double u0 = k1.t > k0.t ? (p - k0.t) / (k1.t - k0.t) : 0;
    double u = easing.value(u0);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, originX, originY);
    for (size_t j = 0; j < k0.transform.size() && j < k1.transform.size(); ++j) {
        const auto& a = k0.transform[j].values;
        const auto& b = k1.transform[j].values;
        cairo_matrix_t step;
        switch (k0.transform[j].kind) {
        case SceneTransformOp::Kind::translate:
            cairo_matrix_init_translate(&step, a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1]));
            break;
        case SceneTransformOp::Kind::scale:
            cairo_matrix_init_scale(&step, a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1]));
            break;
        case SceneTransformOp::Kind::rotate:
            cairo_matrix_init_rotate(&step, (a[0] + u * (b[0] - a[0])) * std::numbers::pi / 180.0);
            break;
        }
        cairo_matrix_multiply(&m, &step, &m);
    }
    cairo_matrix_t back;
    cairo_matrix_init_translate(&back, -originX, -originY);
    cairo_matrix_multiply(&m, &back, &m);
    if (!finiteMatrix(m)) return std::nullopt;  // a degenerate transform draws nothing
    cairo_transform(cr, &m);
    double o = k0.opacity + (k1.opacity - k0.opacity) * u;
    return std::isnan(o) ? 0.0 : std::clamp(o, 0.0, 1.0);
}

}  // namespace vazadar
