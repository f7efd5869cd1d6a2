#pragma once
// An agent's colour material: a light ramp per orb state, the ink of each state's words,
// stopped ramps for the resting states, character colours and the caret colour.
#include <cstdint>
#include <map>
#include <memory>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarRender/Orb/OrbState.hpp"
#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

class PaletteSet {
public:
    explicit PaletteSet(const AdapterPaletteSpec& spec);

    AdapterPaletteSpec spec;
    std::map<OrbState, uint32_t> accents;  // every state
    std::map<OrbState, std::shared_ptr<const Ramp>> ramps;         // every state
    std::map<OrbState, std::shared_ptr<const Ramp>> stoppedRamps;  // offline, idle, done
    std::map<OrbState, CharacterRamp> characterRamps;             // states with four colours or more
    uint32_t caret = 0;

    uint32_t accent(OrbState state) const;
    const Ramp& ramp(OrbState state) const;
    // The stopped ramp of a state, or nullptr.
    const Ramp* stoppedRamp(OrbState state) const;

    // The palette set of the default spec, built once.
    static const PaletteSet& standard();
};

}  // namespace vazadar
