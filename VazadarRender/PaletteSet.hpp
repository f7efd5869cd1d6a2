#pragma once
// An agent's colour material as the key text drawers read it: the ink of each orb state's
// words and the caret colour. (The light ramps of the orb renderers join this type.)
#include <cstdint>
#include <map>
#include <memory>

#include "AdapterPaletteSpec.hpp"
#include "OrbState.hpp"

namespace vazadar {

class PaletteSet {
public:
    explicit PaletteSet(const AdapterPaletteSpec& spec);

    AdapterPaletteSpec spec;
    std::map<OrbState, uint32_t> accents;  // every state
    uint32_t caret = 0;

    uint32_t accent(OrbState state) const;

    // The palette set of the default spec, built once.
    static const PaletteSet& standard();
};

}  // namespace vazadar
