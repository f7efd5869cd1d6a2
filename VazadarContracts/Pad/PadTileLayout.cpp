#include "VazadarContracts/Pad/PadTileLayout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vazadar {
namespace {

bool within(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// A whole number within 0…65535 that is not a flag.
std::optional<int64_t> dimension(const JSONValue& json, std::string_view key) {
    const JSONValue* value = json.member(key);
    if (!value || value->kind() != JSONValue::Kind::number) return std::nullopt;
    double number = *value->numberValue();
    if (!std::isfinite(number) || number != std::round(number) || number < 0 || number > 65535) return std::nullopt;
    return static_cast<int64_t>(number);
}

}  // namespace

const PadTileLayout PadTileLayout::standard{Kind::pad3x3, 236, 236, 236, 236};

std::optional<PadTileLayout> PadTileLayout::fromJSON(const JSONValue& json) {
    const JSONValue* layout = json.member("layout");
    if (!layout) return std::nullopt;
    auto raw = layout->stringValue();
    if (!raw) return std::nullopt;
    auto kind = fromString<Kind>(*raw);
    if (!kind) return std::nullopt;
    auto tileWidth = dimension(json, "tileWidth");
    auto tileHeight = dimension(json, "tileHeight");
    auto hubWidth = dimension(json, "hubWidth");
    auto hubHeight = dimension(json, "hubHeight");
    if (!tileWidth || !tileHeight || !hubWidth || !hubHeight) return std::nullopt;
    if (*kind == Kind::rect2x4) return rect(*tileWidth, *tileHeight, *hubWidth, *hubHeight);
    if (*tileHeight != *tileWidth || *hubWidth != *tileWidth || *hubHeight != *tileWidth) return std::nullopt;
    return square(*tileWidth);
}

std::optional<PadTileLayout> PadTileLayout::square(int64_t side) {
    if (side != 118 && side != 236 && side != 354) return std::nullopt;
    return PadTileLayout(Kind::pad3x3, side, side, side, side);
}

std::optional<PadTileLayout> PadTileLayout::rect(int64_t tileWidth, int64_t tileHeight, int64_t hubWidth,
                                                 int64_t hubHeight) {
    if (!within(tileWidth, 96, 1024) || !within(tileHeight, 96, 1024) || !within(hubWidth, 96, 2048) ||
        !within(hubHeight, 48, 512))
        return std::nullopt;
    return PadTileLayout(Kind::rect2x4, tileWidth, tileHeight, hubWidth, hubHeight);
}

JSONValue PadTileLayout::jsonObject() const {
    return JSONValue::Object{{"layout", std::string(toString(kind_))},
                             {"tileWidth", tileWidth_},
                             {"tileHeight", tileHeight_},
                             {"hubWidth", hubWidth_},
                             {"hubHeight", hubHeight_}};
}

JSONValue::Object PadTileLayout::layoutFields() const {
    if (kind_ == Kind::pad3x3)
        return {{"rows", 3}, {"columns", 3}, {"keyWidth", tileWidth_}, {"keyHeight", tileHeight_}};
    return {{"rows", 4},
            {"columns", 2},
            {"keyWidth", tileWidth_},
            {"keyHeight", tileHeight_},
            {"layout", std::string(toString(kind_))},
            {"hubWidth", hubWidth_},
            {"hubHeight", hubHeight_},
            {"tiles", 9}};
}

std::pair<int64_t, int64_t> PadTileLayout::tileSize(int64_t position) const {
    if (position == 8) return {hubWidth_, hubHeight_};
    return {tileWidth_, tileHeight_};
}

int64_t PadTileLayout::hubColumns() const { return hubWidth_ < 3 * tileWidth_ ? 2 : 4; }

int64_t PadTileLayout::hubGap() const {
    int64_t columns = hubColumns();
    return std::clamp<int64_t>((hubWidth_ - columns * tileWidth_) / (columns - 1), 0, 32);
}

}  // namespace vazadar
