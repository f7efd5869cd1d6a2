#include "VazadarRender/Orb/HubWave.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar::HubWave {

namespace {

constexpr double keySide = KeypadGeometry::keySize;
constexpr double twoPi = 6.283185307179586;
}

Levels levels(const HubText& text, const PaletteSet& palette) {
    Levels l{};
    double working = std::min<double>(std::max<double>(static_cast<double>(text.working), 0.0), 8.0);
    l[0] = std::sqrt(working * 0.125);
    l[1] = text.waiting > 0 ? 1.0 : 0.0;
    l[2] = (text.waiting == 0 && text.errors > 0) ? 1.0 : 0.0;
    uint32_t c = text.waiting > 0  ? palette.accent(OrbState::permission)
                 : text.errors > 0 ? palette.accent(OrbState::error)
                                   : palette.accent(OrbState::thinking);
    l[3] = ((c >> 16) & 255) / 255.0;
    l[4] = ((c >> 8) & 255) / 255.0;
    l[5] = (c & 255) / 255.0;
    return l;
}

bool Spring::isMoving() const {
    if (value.size() != 6 || target.size() != 6) return false;
    for (size_t i = 0; i < 6; ++i) {
        if (std::fabs(value[i] - target[i]) > 0.0001) return true;
        if (i < velocity.size() && std::fabs(velocity[i]) > 0.0008) return true;
    }
    return false;
}

Levels Spring::step(const Levels& n, bool reset, bool demo, double now) {
    std::vector<double> next(n.begin(), n.end());
    if (!time || now < *time || reset || value.size() != 6 || target.size() != 6) {
        value = next;
        target = next;
        velocity.assign(6, 0.0);
        time = now;
        return n;
    }
    double dt = now - *time;
    double e = std::exp(-8.0 * dt);
    if (velocity.size() != 6) velocity.assign(6, 0.0);
    for (size_t i = 0; i < 6; ++i) {
        double x = value[i], y = target[i], v = velocity[i];
        double d = x - y;
        double w = v + 8.0 * d;
        value[i] = y + e * (d + dt * w);
        velocity[i] = e * (v - 8.0 * dt * w);
    }
    if (demo && !isMoving()) {
        value = next;
        velocity.assign(6, 0.0);
    }
    target = next;
    time = now;
    Levels out{};
    for (size_t i = 0; i < 6; ++i) out[i] = value[i];
    return out;
}

std::array<double, 8> coefficients(const Levels& l, double u, bool demo) {
    double p = demo ? std::cos(twoPi * u / 1.5789473684210527) : std::cos(twoPi * std::fmod(u, 1.6) / 1.6);
    double e = 0.5 - 0.5 * p;
    double E = e * e * (3 - 2 * e);
    double A = 2 * l[0] + l[1] * (0.75 + 0.45 * E) + 0.7 * l[2];
    static const double demoP[4] = {4.615384615384615, 6.666666666666667, 8.571428571428571, 12};
    static const double liveP[4] = {4.7, 6.646803743153548, 8.62670273047588, 12.727922061357857};
    double th[4];
    for (int i = 0; i < 4; ++i)
        th[i] = demo ? twoPi * u / demoP[i] : twoPi * std::fmod(u, liveP[i]) / liveP[i];
    return {0.78 * A * std::cos(th[0]),         -0.78 * A * std::sin(th[0]), 0.22 * A * std::cos(th[1]),
            0.22 * A * std::sin(th[1]),         0.5 * l[1] * E * std::cos(th[2]), -0.5 * l[1] * E * std::sin(th[2]),
            0.45 * l[2] * std::cos(th[3]),      -0.45 * l[2] * std::sin(th[3])};
}

void stroke(Canvas& canvas, const Levels& l, double W, double H, bool still, bool inset, double now, bool demo,
            Stroke& cache) {
    double x0, L, Y, s, factor;
    if (inset) {
        x0 = 112;
        L = W - 320;
        if (W / H < 2.6) Y = 137 * H / keySide, s = std::min(H / keySide, W / 696), factor = 1;
        else Y = 137 * H / 150, s = std::min(H / 150, W / 696), factor = 2.4;
    } else if (W / H < 2.6) {
        double k = W / keySide;
        x0 = 8 * k, L = 102 * k, Y = 113 * H / keySide, s = std::min(H / keySide, k), factor = 1;
    } else {
        double k = W / 700;
        x0 = 24 * k, L = 652 * k, Y = 132 * H / 150, s = std::min(H / 150, k), factor = 2.4;
    }
    double u = still ? 0.4 : now + 1.0 / 60.0;
    if (!(L > 0)) return;
    int64_t n = static_cast<int64_t>(std::ceil(L * 0.5));
    if (n < 1) n = 1;
    if (!cache.bases.count(n)) {
        if (cache.bases.size() >= 4) cache.bases.clear();
        std::vector<Basis> list;
        list.reserve(static_cast<size_t>(n + 1));
        for (int64_t i = 0; i <= n; ++i) {
            double uu = static_cast<double>(i) / static_cast<double>(n);
            double env = std::sin(M_PI * uu);
            list.push_back({uu, env * env, std::sin(7.225663103256523 * uu), std::cos(7.225663103256523 * uu),
                            std::sin(13.194689145077131 * uu + 0.8), std::cos(13.194689145077131 * uu + 0.8),
                            std::sin(4.084070449666731 * uu), std::cos(4.084070449666731 * uu),
                            std::sin(15.079644737231007 * uu), std::cos(15.079644737231007 * uu)});
        }
        cache.bases[n] = std::move(list);
    }
    auto k = coefficients(l, u, demo);
    double pb = demo ? std::cos(twoPi * u / 1.5789473684210527) : std::cos(twoPi * std::fmod(u, 1.6) / 1.6);
    double b = 0.5 - 0.5 * pb;
    double alpha = std::min(0.85, 0.3 + 0.22 * l[0] + l[1] * (0.15 + 0.15 * b * b * (3 - 2 * b)) + 0.08 * l[2]);
    std::vector<PointF> points;
    for (const Basis& bs : cache.bases[n]) {
        double y = Y + s * factor * bs.envelope *
                           (0.12 + k[0] * bs.s1 + k[1] * bs.c1 + k[2] * bs.s2 + k[3] * bs.c2 + k[4] * bs.s3 +
                            k[5] * bs.c3 + k[6] * bs.s4 + k[7] * bs.c4);
        points.push_back({x0 + L * bs.u, y});
    }
    RGBAColor color{static_cast<float>(l[3]), static_cast<float>(l[4]), static_cast<float>(l[5]),
                    static_cast<float>(alpha)};
    canvas.save();
    canvas.strokePolylines({points}, color, 2 * s, true, true);
    canvas.restore();
}

void drawStaticAccent(Canvas& canvas, const Levels& levels, Stroke& cache) {
    stroke(canvas, levels, keySide, keySide, true, false, 0, false, cache);
}

}  // namespace vazadar::HubWave
