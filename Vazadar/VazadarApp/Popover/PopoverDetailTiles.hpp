#pragma once
// Detail tiles rendered for one plan and popover layout, by key index.
#include <cstdint>
#include <map>
#include <optional>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

using PopoverTileImages = std::map<int64_t, PadImageRef>;

struct PopoverDetailTiles {
    PadPlan plan;
    PopoverLayoutDescriptor layout;
    PopoverTileImages images;
};

// The images of `tiles` when they may stand for `plan`: the same plan; a focus view being left
// for another session's; the same page and page count in equal grid or subagent modes or with
// equal layout identities. Otherwise none.
std::optional<PopoverTileImages> detailTileImages(const std::optional<PopoverDetailTiles>& tiles, const PadPlan& plan);

}  // namespace vazadar
