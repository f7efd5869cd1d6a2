#include "VazadarRender/Orb/Ramp.hpp"

#include <cmath>

#include "VazadarRender/Orb/RampTable.hpp"

namespace vazadar {

LinearRGB srgbToLinear(uint32_t rgb) {
    auto channel = [](uint32_t c) {
        float v = static_cast<float>(c) / 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return {channel((rgb >> 16) & 0xFF), channel((rgb >> 8) & 0xFF), channel(rgb & 0xFF)};
}

int linearToSRGB8(float v) {
    if (!(v > 0)) v = 0;
    float e = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    float scaled = std::round(e * 255.0f);
    if (scaled < 0) return 0;
    if (scaled > 255) return 255;
    return static_cast<int>(scaled);
}

const LinearRGB& orbBaseColor() {
    static const LinearRGB base = srgbToLinear(0x0B0908);
    return base;
}

uint32_t matchedLuminance(uint32_t rgb, const std::vector<uint32_t>& set) {
    if (set.empty()) return rgb;
    const LinearRGB& base = orbBaseColor();
    LinearRGB b = srgbToLinear(rgb) - base;
    float d = luminance(b);
    if (!(d > 1e-6f)) return rgb;
    float sum = 0;
    for (uint32_t c : set) sum += luminance(srgbToLinear(c) - base);
    float m = sum / static_cast<float>(set.size());
    float s = m / d;
    LinearRGB out = base + b * s;
    return (uint32_t(linearToSRGB8(out.r)) << 16) | (uint32_t(linearToSRGB8(out.g)) << 8) |
           uint32_t(linearToSRGB8(out.b));
}

Ramp::Ramp(const std::vector<std::pair<float, uint32_t>>& stops, const std::vector<const Ramp*>& working) {
    if (!working.empty()) {
        const Ramp* first = working.front();
        for (int i = 0; i < first->count; ++i) {
            float sum = 0;
            for (const Ramp* w : working) {
                int j = i < w->count ? i : w->count - 1;
                sum += luminance(w->col[j] - orbBaseColor());
            }
            workingStops.emplace_back(first->pos[i], sum / static_cast<float>(working.size()));
        }
    }
    hasWorkingStops = !workingStops.empty();
    count = static_cast<int>(stops.size()) + 1;
    pos.assign(count, 0);
    col.assign(count, orbBaseColor());
    width.assign(count, 0);
    delta.assign(count, {});
    for (size_t k = 0; k < stops.size(); ++k) {
        pos[k + 1] = stops[k].first;
        col[k + 1] = srgbToLinear(stops[k].second);
    }
    for (int i = 1; i < count; ++i) {
        width[i] = pos[i] - pos[i - 1];
        delta[i] = col[i] - col[i - 1];
    }
}

std::array<LinearRGB, 4> Ramp::sample(const std::array<float, 4>& xs) const {
    return {color(xs[0]), color(xs[1]), color(xs[2]), color(xs[3])};
}

LinearRGB Ramp::matchedColor(float x) const {
    LinearRGB c = color(x);
    if (!hasWorkingStops || !(x > 0)) return c;
    const LinearRGB& bg = linearKeyBackground;
    LinearRGB d = c - bg;
    float y = luminance(d);
    if (!(y > 1e-6f)) return c;
    float target = workingStops.back().second;
    for (size_t j = 1; j < workingStops.size(); ++j) {
        if (x < workingStops[j].first) {
            float p0 = workingStops[j - 1].first, p1 = workingStops[j].first;
            float u = (x - p0) / (p1 - p0);
            float e = 0.65f * u + 0.35f * (u * u * (3.0f - 2.0f * u));
            target = workingStops[j - 1].second + e * (workingStops[j].second - workingStops[j - 1].second);
            break;
        }
    }
    return bg + d * (target / y);
}

const RampTable& Ramp::table() const {
    std::call_once(tableOnce_, [this] { table_ = std::make_shared<const RampTable>(*this); });
    return *table_;
}

PhoneOrbRamp Ramp::phoneOrbRamp() const {
    std::call_once(phoneOnce_, [this] {
        PhoneOrbRamp ramp;
        ramp.positions = pos;
        ramp.colors = col;
        for (const auto& [p, l] : workingStops) {
            ramp.workingPositions.push_back(p);
            ramp.workingLuminances.push_back(l);
        }
        cachedPhoneOrbRamp_ = std::move(ramp);
    });
    return *cachedPhoneOrbRamp_;
}

}  // namespace vazadar
