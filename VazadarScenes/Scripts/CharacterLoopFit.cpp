#include "VazadarScenes/Scripts/CharacterLoopFit.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarScenes/Model/SceneClock.hpp"

namespace vazadar {

namespace {

constexpr double longestPeriod = 8.0;
constexpr double shortestCrossfade = 4.0;
constexpr int64_t lastMultiple = 64;  // not itself tested for whole frames
constexpr double coverSlack = 1e-9;
constexpr double frameSlack = 1e-6;

// Keyed "<theme>.<activity>" by raw values.
const std::map<std::string, double, std::less<>>& periodTable() {
    static const std::map<std::string, double, std::less<>> table = [] {
        struct Row {
            std::string_view activity;
            double bit, dew, ember, neko, puff;  // 0: no entry
        };
        const Row rows[] = {
            {"waitingPermission", 1.2, 1.2, 0, 1.6, 1.2}, {"waitingQuestion", 2.4, 2.8, 0, 2.8, 28.0},
            {"error", 4.8, 2.6, 0, 2.0, 1.6},             {"tool", 2.4, 1.2, 0, 1.4, 12.0},
            {"streaming", 3.6, 1.6, 50.4, 2.4, 16.0},     {"thinking", 18.0, 7.2, 50.4, 12.0, 2.4},
            {"compacting", 2.0, 2.0, 0, 2.0, 1.8},        {"done", 4.0, 2.4, 47.6, 2.4, 16.0},
            {"idle", 4.0, 16.0, 0, 4.0, 36.0},            {"offline", 4.0, 4.0, 36.0, 4.0, 4.0},
        };
        std::map<std::string, double, std::less<>> out;
        for (const auto& row : rows) {
            const std::pair<std::string_view, double> entries[] = {
                {"bit", row.bit}, {"dew", row.dew}, {"ember", row.ember}, {"neko", row.neko}, {"puff", row.puff}};
            for (const auto& [theme, period] : entries)
                if (period > 0) out.emplace(std::string(theme) + "." + std::string(row.activity), period);
        }
        return out;
    }();
    return table;
}

bool isWholeFrames(double seconds) {
    const double frames = seconds * sceneFramesPerSecond;
    return std::fabs(frames - std::round(frames)) < frameSlack;
}

CharacterLoopFit crossfade(double duration) {
    // A NaN duration counts as nothing.
    return {LoopKind::crossfade, std::isnan(duration) ? shortestCrossfade : std::max(duration, shortestCrossfade)};
}

}  // namespace

CharacterLoopFit characterLoopFit(const Scene& scene, std::optional<double> period) {
    const double d = scene.duration;
    if (!period || !(*period > 0) || *period > longestPeriod) return crossfade(d);
    const double p = *period;
    // A multiple beyond 64 bits (or of a NaN duration) cannot be an exact loop.
    const auto n = checkedIntegerCast<int64_t>(std::ceil(d / p - coverSlack));
    if (!n) return crossfade(d);
    int64_t k = *n > 1 ? *n : 1;
    if (*n <= lastMultiple - 1)
        while (k < lastMultiple && !isWholeFrames(p * static_cast<double>(k))) ++k;
    return {LoopKind::exact, p * static_cast<double>(k)};
}

std::optional<double> characterLoopPeriod(KeypadTheme theme, SessionActivity activity) {
    const std::string key = std::string(toString(theme)) + "." + std::string(toString(activity));
    const auto& table = periodTable();
    if (auto it = table.find(key); it != table.end()) return it->second;
    return std::nullopt;
}

}  // namespace vazadar
