#include "VazadarRender/Keys/FocusWash.hpp"

#include <cmath>
#include <limits>

#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

namespace FocusWash {

const std::set<SessionActivity>& activeStates() {
    static const std::set<SessionActivity> states{SessionActivity::thinking, SessionActivity::tool,
                                                  SessionActivity::streaming};
    return states;
}

int64_t driftFrame(bool still, double time) {
    if (still || !std::isfinite(time)) return 0;
    double f = std::floor(time);
    if (f >= 9.2e18 || f <= -9.2e18) return 0;
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(f)) & 31u);
}

int64_t washFrame(bool still, double time) {
    if (still || !std::isfinite(time)) return 0;
    double f = std::floor(time * 30.0);
    if (f >= 9.2e18 || f <= -9.2e18) return 0;
    int64_t r = static_cast<int64_t>(f) % 240;
    return r < 0 ? r + 240 : r;
}

bool isDrifting(const std::optional<HubSummary>& summary, const SessionSnapshot& session) {
    if (!summary) return activeStates().count(session.activity) > 0;
    for (const auto& [activity, count] : summary->counts)
        if (count > 0 && activeStates().count(activity)) return true;
    return false;
}

std::vector<uint32_t> colours(SessionActivity activity, const OrbPalette& p) {
    std::vector<uint32_t> out;
    auto ramp = p.ramps.find(activity);
    if (ramp != p.ramps.end() && ramp->second.size() > 1) {
        std::vector<uint32_t> rest(ramp->second.begin() + 1, ramp->second.end());
        size_t skip = rest.size() > 4 ? rest.size() - 4 : 0;
        out.assign(rest.begin() + static_cast<long>(skip), rest.end());
    }
    auto accent = p.accent.find(activity);
    out.push_back(accent != p.accent.end() ? accent->second : p.text);
    return out;
}

}  // namespace FocusWash

}  // namespace vazadar
