#include "Vazadar/VazadarApp/Settings/ChipColours.hpp"

namespace vazadar {

std::optional<uint32_t> ChipColours::tag(const OrbPalette& palette, SessionActivity activity, bool dark) {
    const auto& tags = dark ? palette.chipTagDark : palette.chipTagLight;
    if (auto found = tags.find(activity); found != tags.end()) return found->second;
    return std::nullopt;
}

uint32_t ChipColours::glow(const OrbPalette& palette, SessionActivity activity) {
    if (auto found = palette.chipGlow.find(activity); found != palette.chipGlow.end()) return found->second;
    const auto& reference = OrbPalette::reference().chipGlow;
    if (auto found = reference.find(activity); found != reference.end()) return found->second;
    return glowFallback;
}

}  // namespace vazadar
