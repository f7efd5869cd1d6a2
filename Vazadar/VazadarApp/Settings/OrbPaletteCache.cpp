#include "Vazadar/VazadarApp/Settings/OrbPaletteCache.hpp"

namespace vazadar {

OrbPaletteCache& OrbPaletteCache::shared() {
    static auto* cache = new OrbPaletteCache;
    return *cache;
}

std::shared_ptr<const OrbPalette> OrbPaletteCache::palette(const AdapterPaletteSpec& spec) {
    {
        std::lock_guard guard(lock_);
        if (auto found = palettes_.find(spec); found != palettes_.end()) return found->second;
    }
    // Derived outside the lock; a racing derivation of the same spec keeps the first stored.
    auto made = std::make_shared<const OrbPalette>(OrbPalette::forSpec(spec));
    std::lock_guard guard(lock_);
    return palettes_.try_emplace(spec, std::move(made)).first->second;
}

std::shared_ptr<const OrbPalette> OrbPaletteCache::cached(
    const AgentKind& agent, const std::unordered_map<AgentKind, AdapterPaletteSpec>& specs) {
    if (auto found = specs.find(agent); found != specs.end()) return palette(found->second);
    return palette(AdapterPaletteSpec::defaults(agent));
}

size_t OrbPaletteCache::count() const {
    std::lock_guard guard(lock_);
    return palettes_.size();
}

}  // namespace vazadar
