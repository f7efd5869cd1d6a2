#include "VazadarContracts/Palette/VazadarColor.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const VazadarColor& colour) {
    return JSONObjectOut().put("r", int{colour.r}).put("g", int{colour.g}).put("b", int{colour.b}).take();
}

DecodeResult<VazadarColor> fromJSON(const JSONIn& in, JSONTag<VazadarColor>) {
    auto r = in.decode<uint8_t>("r");
    if (!r) return std::unexpected(r.error());
    auto g = in.decode<uint8_t>("g");
    if (!g) return std::unexpected(g.error());
    auto b = in.decode<uint8_t>("b");
    if (!b) return std::unexpected(b.error());
    return VazadarColor{*r, *g, *b};
}

}  // namespace vazadar
