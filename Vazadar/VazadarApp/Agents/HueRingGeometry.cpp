#include "Vazadar/VazadarApp/Agents/HueRingGeometry.hpp"

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <unordered_map>

#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

namespace {

uint32_t thinkingColour(const OrbPalette& palette, uint32_t fallback) {
    auto ramp = palette.ramps.find(SessionActivity::thinking);
    if (ramp == palette.ramps.end() || ramp->second.size() < 3) return fallback;
    return ramp->second[2];
}

struct SegmentCache {
    std::mutex lock;
    std::unordered_map<AdapterPaletteSpec, std::shared_ptr<const std::vector<uint32_t>>> colours;
};

SegmentCache& segmentCache() {
    static auto* cache = new SegmentCache;
    return *cache;
}

}  // namespace

double HueRingGeometry::normalised(double hue) {
    double r = std::fmod(hue, 360.0);
    if (r < 0) r += 360.0;
    return r;
}

bool HueRingGeometry::inErrorBand(double hue) {
    const double d = std::fabs(normalised(hue) - AdapterPaletteSpec::errorHue);
    return std::min(d, 360.0 - d) < 44.999999999;
}

double HueRingGeometry::skipErrorBand(double hue) {
    const double x = normalised(hue);
    if (!inErrorBand(x)) return x;
    return std::min(std::fabs(x - 345), std::fabs(x + 360 - 345)) <= std::fabs(x - 76) ? 345 : 76;
}

double HueRingGeometry::dragHue(double x, double y, double size) {
    const double degrees = std::atan2(y - size / 2, x - size / 2) * 180.0 / std::numbers::pi + 90.0;
    return skipErrorBand(std::round(degrees));
}

double HueRingGeometry::step(double from, double step) {
    const double n = normalised(from + step);
    if (!inErrorBand(n)) return n;
    if (step > 0) return std::fabs(from - 345) <= 0.5 ? 76 : 345;
    return std::fabs(from - 76) <= 0.5 ? 345 : 76;
}

const std::vector<uint32_t>& HueRingGeometry::segmentColours(const AdapterPaletteSpec& templateSpec) {
    auto key = templateSpec;
    key.baseHue = 0;
    auto& cache = segmentCache();
    {
        std::lock_guard guard(cache.lock);
        if (auto found = cache.colours.find(key); found != cache.colours.end()) return *found->second;
    }
    auto colours = std::make_shared<std::vector<uint32_t>>();
    colours->reserve(segmentCount);
    for (int i = 0; i < segmentCount; ++i) {
        auto spec = templateSpec;
        spec.baseHue = segmentHue(i);
        colours->push_back(thinkingColour(OrbPalette::forSpec(spec), missingRampColour));
    }
    std::lock_guard guard(cache.lock);
    return *cache.colours.emplace(key, std::move(colours)).first->second;
}

uint32_t HueRingGeometry::knobColour(const OrbPalette& palette) { return thinkingColour(palette, knobFallback); }

}  // namespace vazadar
