#pragma once
// Derived orb palettes by palette spec, for the windows: each distinct spec is derived once
// and kept for the life of the cache (never trimmed). Any thread.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

class OrbPaletteCache {
public:
    // The one the windows share.
    static OrbPaletteCache& shared();

    // The palette `spec` describes; the same object for equal palette specs.
    std::shared_ptr<const OrbPalette> palette(const AdapterPaletteSpec& spec);
    // The agent's spec from `specs`, else the built-in one of its kind.
    std::shared_ptr<const OrbPalette> cached(const AgentKind& agent,
                                             const std::unordered_map<AgentKind, AdapterPaletteSpec>& specs);
    size_t count() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<AdapterPaletteSpec, std::shared_ptr<const OrbPalette>> palettes_;
};

}  // namespace vazadar
