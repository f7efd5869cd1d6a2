#include "VazadarContracts/Palette/Palette.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

const Palette& Palette::standard() {
    static const Palette palette{
        VazadarColor::hex(0x0B0908), VazadarColor::hex(0x12100E), VazadarColor::hex(0x2A2420), VazadarColor::hex(0xF2E8DC),
        VazadarColor::hex(0x9C8F80), VazadarColor::hex(0xF0C46A), VazadarColor::hex(0xD9A441), VazadarColor::hex(0x8A6A3A),
        VazadarColor::hex(0x3A2A1C), VazadarColor::hex(0xE0703F), VazadarColor::hex(0xD9693E), VazadarColor::hex(0x7A2E17),
        VazadarColor::hex(0xEFE3CF), VazadarColor::hex(0x9E2A22), VazadarColor::hex(0xC8352B), VazadarColor::hex(0xFFF1D0),
    };
    return palette;
}

const std::array<std::string_view, 16>& Palette::slotNames() {
    static constexpr std::array<std::string_view, 16> names{
        "bg",    "band",  "hair",      "text",  "textDim", "goldHi",  "gold",      "bronze",
        "umber", "terra", "terraDeep", "ember", "cream",   "oxblood", "oxbloodHi", "hotCore"};
    return names;
}

std::array<const VazadarColor*, 16> Palette::slots() const {
    return {&bg,    &band,  &hair,      &text,  &textDim, &goldHi,  &gold,      &bronze,
            &umber, &terra, &terraDeep, &ember, &cream,   &oxblood, &oxbloodHi, &hotCore};
}

std::array<VazadarColor*, 16> Palette::slots() {
    return {&bg,    &band,  &hair,      &text,  &textDim, &goldHi,  &gold,      &bronze,
            &umber, &terra, &terraDeep, &ember, &cream,   &oxblood, &oxbloodHi, &hotCore};
}

void hashInto(Hasher& h, const Palette& palette) {
    for (const VazadarColor* colour : palette.slots()) h.combine(*colour);
}

JSON toJSON(const Palette& palette) {
    JSONObjectOut out;
    const auto slots = palette.slots();
    for (size_t i = 0; i < slots.size(); ++i) out.put(Palette::slotNames()[i], *slots[i]);
    return out.take();
}

DecodeResult<Palette> fromJSON(const JSONIn& in, JSONTag<Palette>) {
    Palette palette;
    auto slots = palette.slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        auto colour = in.decode<VazadarColor>(Palette::slotNames()[i]);
        if (!colour) return std::unexpected(colour.error());
        *slots[i] = *colour;
    }
    return palette;
}

}  // namespace vazadar
