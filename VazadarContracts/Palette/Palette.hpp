#pragma once
// The sixteen fixed colours of the key art.
#include <array>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Palette/VazadarColor.hpp"

namespace vazadar {

struct Palette {
    VazadarColor bg;
    VazadarColor band;
    VazadarColor hair;
    VazadarColor text;
    VazadarColor textDim;
    VazadarColor goldHi;
    VazadarColor gold;
    VazadarColor bronze;
    VazadarColor umber;
    VazadarColor terra;
    VazadarColor terraDeep;
    VazadarColor ember;
    VazadarColor cream;
    VazadarColor oxblood;
    VazadarColor oxbloodHi;
    VazadarColor hotCore;

    static const Palette& standard();

    // Slot names in slot order, and the slots in the same order.
    static const std::array<std::string_view, 16>& slotNames();
    std::array<const VazadarColor*, 16> slots() const;
    std::array<VazadarColor*, 16> slots();

    bool operator==(const Palette&) const = default;
};

void hashInto(Hasher& h, const Palette& palette);

JSON toJSON(const Palette& palette);
DecodeResult<Palette> fromJSON(const JSONIn& in, JSONTag<Palette>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::Palette);
