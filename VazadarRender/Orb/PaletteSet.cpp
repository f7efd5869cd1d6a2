#include "VazadarRender/Orb/PaletteSet.hpp"

#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

PaletteSet::PaletteSet(const AdapterPaletteSpec& from) : spec(from) {
    OrbPalette palette = OrbPalette::forSpec(spec);
    const OrbPalette& reference = OrbPalette::reference();
    for (OrbState state : orbStateAllCases) {
        SessionActivity activity = sessionActivity(state);
        auto own = palette.accent.find(activity);
        if (own != palette.accent.end()) {
            accents[state] = own->second;
        } else {
            auto fallback = reference.accent.find(activity);
            accents[state] = fallback != reference.accent.end() ? fallback->second : 0xF2E8DC;
        }
    }
    static const std::vector<float> mainPositions{0.1f, 0.36f, 0.7f, 1.05f, 1.45f};
    static const std::vector<float> offlinePositions{0.2f, 0.5f, 0.9f, 1.3f};
    auto colours = [&](OrbState state) {
        SessionActivity activity = sessionActivity(state);
        auto own = palette.ramps.find(activity);
        if (own != palette.ramps.end()) return own->second;
        auto fallback = reference.ramps.find(activity);
        return fallback != reference.ramps.end() ? fallback->second : std::vector<uint32_t>{};
    };
    auto stopsOf = [&](OrbState state) {
        std::vector<std::pair<float, uint32_t>> stops;
        if (state == OrbState::empty) {
            stops.emplace_back(1.0f, palette.bg);
            return stops;
        }
        const auto& positions = state == OrbState::offline ? offlinePositions : mainPositions;
        auto list = colours(state);
        for (size_t i = 0; i < positions.size() && i < list.size(); ++i) stops.emplace_back(positions[i], list[i]);
        if (stops.empty()) stops.emplace_back(1.0f, palette.bg);
        return stops;
    };
    for (OrbState state : orbStateAllCases) {
        ramps[state] = std::make_shared<const Ramp>(stopsOf(state));
        auto list = colours(state);
        if (state != OrbState::empty && list.size() >= 4) {
            characterRamps[state] = CharacterRamp{list[0], list[1], list[2], list[3], list.size() > 4 ? list[4] : list[3],
                                                  accents[state]};
        }
    }
    std::vector<const Ramp*> working{ramps[OrbState::thinking].get(), ramps[OrbState::tool].get(),
                                     ramps[OrbState::streaming].get()};
    for (OrbState state : {OrbState::offline, OrbState::idle, OrbState::done}) {
        stoppedRamps[state] = std::make_shared<const Ramp>(stopsOf(state), working);
    }
    caret = palette.caret;
}

const Ramp& PaletteSet::ramp(OrbState state) const {
    auto found = ramps.find(state);
    if (found != ramps.end()) return *found->second;
    return *ramps.at(OrbState::empty);
}

const Ramp* PaletteSet::stoppedRamp(OrbState state) const {
    auto found = stoppedRamps.find(state);
    return found != stoppedRamps.end() ? found->second.get() : nullptr;
}

uint32_t PaletteSet::accent(OrbState state) const {
    auto found = accents.find(state);
    return found != accents.end() ? found->second : 0xF2E8DC;
}

const PaletteSet& PaletteSet::standard() {
    static const PaletteSet* set = new PaletteSet(AdapterPaletteSpec::claudeCode);
    return *set;
}

}  // namespace vazadar
