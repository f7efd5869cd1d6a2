#pragma once
// Where the regions of a focus screen lie: the fitted stacked or side arrangement of a phone
// area or a given canvas, and the split arrangement. Pure value computations.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarContracts/Pad/PadFocus.hpp"
#include "VazadarContracts/Pad/PadFocusFrame.hpp"
#include "VazadarContracts/Pad/PadFocusRegion.hpp"
#include "VazadarContracts/Pad/PadTileLayout.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct PadFocusGeometry {
    static constexpr int64_t emptyKeySide = 16;
    static constexpr int64_t maxRegionWidth = 2048;
    static constexpr int64_t maxRegionHeight = 1024;
    static constexpr double splitDesignWidth = 588.0;
    static constexpr double splitDesignHeight = 324.0;
    static constexpr double minDetailFontSize = 22.0;
    static constexpr int64_t minTextHeight = 132;

    // The screen area and hub frame a rect2x4 tile layout offers to the focus screen.
    struct PhoneArea {
        int64_t width = 0;
        int64_t height = 0;
        int64_t gap = 0;
        int64_t margin = 0;
        int64_t slot = 0;
        PadFocusFrame hub;
        int64_t dots = 0;

        // Nothing unless the layout is rect2x4.
        static std::optional<PhoneArea> make(const PadTileLayout& tileLayout);

        bool operator==(const PhoneArea&) const = default;
    };

    int64_t width = 1;
    int64_t height = 1;
    bool landscape = false;
    std::vector<PadFocusRegion> regions;
    int64_t cornerRadius = 0;
    bool isSplit = false;
    double splitScale = 0;

    // The fitted arrangement of a canvas; sizes below 1 and lengths below 0 are raised.
    static PadFocusGeometry make(const PadFocus& focus, int64_t width, int64_t height, int64_t gap, int64_t margin,
                                 std::optional<PadFocusFrame> hub, int64_t dots, int64_t cornerRadius);
    // The fitted arrangement of a phone's area; nothing when the layout offers none.
    static std::optional<PadFocusGeometry> make(const PadFocus& focus, const PadTileLayout& tileLayout);
    // The split arrangement; the question is not used.
    static PadFocusGeometry split(const PadFocus& focus, int64_t width, int64_t height);

    // The first region with that key, or with that role.
    std::optional<PadFocusRegion> region(int64_t key) const;
    std::optional<PadFocusRegion> region(PadFocus::Role role) const;
    // The region's size, or emptyKeySide square for a key without one.
    std::pair<int64_t, int64_t> imageSize(int64_t key) const;

    // {"width", "height", "orientation", "regions"}.
    JSONValue json() const;

    // The steps, for tests and the application's own geometry builders.
    static std::vector<PadFocusRegion> layoutPass(const PadFocus& focus, int64_t width, int64_t height, int64_t gap,
                                                  int64_t margin, std::optional<PadFocusFrame> hub, int64_t dots);
    static std::vector<PadFocusRegion> regionLayout(const PadFocus& focus, int64_t width, int64_t height, int64_t gap,
                                                    int64_t margin, std::optional<PadFocusFrame> hub, int64_t dots,
                                                    int64_t header);
    // (offset, length) of each slot.
    static std::vector<std::pair<int64_t, int64_t>> distribute(int64_t total, int64_t count, int64_t gap);
    static int64_t questionHeight(std::string_view question, int64_t width);
    static std::vector<int64_t> optionHeights(std::span<const PadFocus::Button> options, int64_t gap, int64_t width,
                                              int64_t minimum, int64_t available);

    bool operator==(const PadFocusGeometry&) const = default;
};

inline void hashInto(Hasher& h, const PadFocusGeometry::PhoneArea& a) {
    h.combineAll(a.width, a.height, a.gap, a.margin, a.slot, a.hub, a.dots);
}
inline void hashInto(Hasher& h, const PadFocusGeometry& g) {
    h.combineAll(g.width, g.height, g.landscape, g.regions, g.cornerRadius, g.isSplit, g.splitScale);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadFocusGeometry);
