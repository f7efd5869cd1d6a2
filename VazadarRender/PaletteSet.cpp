#include "PaletteSet.hpp"

#include "OrbPalette.hpp"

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
    caret = palette.caret;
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
