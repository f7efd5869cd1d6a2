#include "VazadarRender/Keys/Travel.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Keys/KeyJob.hpp"

namespace vazadar {

namespace {

float smoothF(float x) {
    x = std::min(std::max(x, 0.0f), 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace

std::array<float, 2> Travel::position(double time) const {
    if (kind != TravelKind::move) return from;
    double p = std::min(std::max((time - t0) / 0.8, 0.0), 1.0);
    double e = p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    auto to = keyOrigin(toKey);
    return {static_cast<float>(from[0] + e * (to[0] - from[0])), static_cast<float>(from[1] + e * (to[1] - from[1]))};
}

float Travel::weight(int64_t a, float p) const {
    switch (kind) {
    case TravelKind::move:
        return (a == toKey ? 1.0f : 1.0f - smoothF((p - 0.85f) / 0.15f)) * (a == fromKey ? 1.0f : smoothF(p / 0.15f));
    case TravelKind::arrive: return a == toKey ? smoothF(p / 0.9f) : 0.0f;
    case TravelKind::depart: return a == fromKey ? 1.0f - smoothF(p / 0.75f) : 0.0f;
    }
    return 0;
}

}  // namespace vazadar
