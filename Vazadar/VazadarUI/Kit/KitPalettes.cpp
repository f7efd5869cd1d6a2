#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"

#include <unordered_map>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

const OrbPalette& KitPalettes::palette(const AdapterPaletteSpec& spec) {
    static auto* memo = new std::unordered_map<AdapterPaletteSpec, OrbPalette>;
    auto found = memo->find(spec);
    if (found == memo->end()) found = memo->emplace(spec, OrbPalette::forSpec(spec)).first;
    return found->second;
}

QColor KitPalettes::thinkingTagColour(const OrbPalette& palette, const Theme& theme) {
    const auto& tags = theme.isDark ? palette.chipTagDark : palette.chipTagLight;
    const auto found = tags.find(SessionActivity::thinking);
    return found != tags.end() ? colour(found->second) : theme.goldText;
}

QColor KitPalettes::rampTop(const OrbPalette& palette, SessionActivity activity) {
    const auto found = palette.ramps.find(activity);
    if (found == palette.ramps.end() || found->second.empty()) return colour(palette.textDim);
    // Two thirds up the ramp: bright, still clearly coloured.
    return colour(found->second[found->second.size() * 2 / 3]);
}

}  // namespace vazadar
