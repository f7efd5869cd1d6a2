#pragma once
// The phone's round hub buttons: previous and next page at the edges, settings beside next.
#include <cstdint>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Drawing/Canvas.hpp"

namespace vazadar {

struct HubPhoneControls {
    bool canPrevious = false;
    bool canNext = false;
    bool visible = false;  // the page buttons are shown

    bool operator==(const HubPhoneControls&) const = default;

    // Draws in pixels of a width x height canvas (y down), each button in a 96-pixel box
    // centred vertically; boxes may reach above the top of a low canvas.
    void draw(Canvas& canvas, int64_t width, int64_t height) const;

    static constexpr double box = 96;
};

inline void hashInto(Hasher& h, const HubPhoneControls& c) { h.combineAll(c.canPrevious, c.canNext, c.visible); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HubPhoneControls);
