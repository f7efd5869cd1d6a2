#pragma once
// The state a pane output shows; an unchanged key lets the pane step skip publishing.
#include <optional>

#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct LegacyPaneKey {
    PadPlan plan;
    Appearance appearance;
    PopoverLayoutDescriptor layout;
    std::optional<TypefacePreset> typeface;

    bool operator==(const LegacyPaneKey&) const = default;
};

}  // namespace vazadar
