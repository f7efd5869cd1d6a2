#pragma once
// The geometry of the tiles a phone shows: a 3 × 3 pad of square tiles, or a 2 × 4 grid
// of tiles plus a hub strip at position 8. The application renders its own tiles with it too.
#include <cstdint>
#include <optional>
#include <utility>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

class PadTileLayout {
public:
    enum class Kind { pad3x3, rect2x4 };

    // pad3x3 with all four sizes 236.
    static const PadTileLayout standard;

    // The phone form ({"layout", "tileWidth", "tileHeight", "hubWidth", "hubHeight"}), read strictly.
    static std::optional<PadTileLayout> fromJSON(const JSONValue& json);
    // A pad3x3 layout of side 118, 236 or 354.
    static std::optional<PadTileLayout> square(int64_t side);
    static std::optional<PadTileLayout> rect(int64_t tileWidth, int64_t tileHeight, int64_t hubWidth, int64_t hubHeight);

    JSONValue jsonObject() const;
    // The fields a layout record carries.
    JSONValue::Object layoutFields() const;
    // (width, height) of a position 0…8: the hub size at 8, the tile size elsewhere.
    std::pair<int64_t, int64_t> tileSize(int64_t position) const;
    // Tile-sized cells in the hub strip: 2 when the hub is narrower than three tiles, else 4.
    int64_t hubColumns() const;
    // Spacing between the hub's cells, 0…32.
    int64_t hubGap() const;

    Kind kind() const { return kind_; }
    int64_t tileWidth() const { return tileWidth_; }
    int64_t tileHeight() const { return tileHeight_; }
    int64_t hubWidth() const { return hubWidth_; }
    int64_t hubHeight() const { return hubHeight_; }

    bool operator==(const PadTileLayout&) const = default;

private:
    PadTileLayout(Kind kind, int64_t tileWidth, int64_t tileHeight, int64_t hubWidth, int64_t hubHeight)
        : kind_(kind), tileWidth_(tileWidth), tileHeight_(tileHeight), hubWidth_(hubWidth), hubHeight_(hubHeight) {}

    Kind kind_;
    int64_t tileWidth_;
    int64_t tileHeight_;
    int64_t hubWidth_;
    int64_t hubHeight_;
};

template <>
struct RawValueNames<PadTileLayout::Kind> {
    static constexpr std::string_view typeName = "PadTileLayout.Kind";
    static constexpr RawValueTable<PadTileLayout::Kind, 2> table{
        {{PadTileLayout::Kind::pad3x3, "pad3x3"}, {PadTileLayout::Kind::rect2x4, "rect2x4"}}};
};

inline void hashInto(Hasher& h, const PadTileLayout& layout) {
    h.combineAll(layout.kind(), layout.tileWidth(), layout.tileHeight(), layout.hubWidth(), layout.hubHeight());
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadTileLayout);
