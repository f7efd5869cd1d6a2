#include "VazadarContracts/Settings/ReorderOn.hpp"

#include "VazadarPlatform/JSON/RawValueEnumCoding.hpp"

namespace vazadar {

JSON toJSON(ReorderOn value) { return JSON(std::string(toString(value))); }

DecodeResult<ReorderOn> fromJSON(const JSONIn& in, JSONTag<ReorderOn>) {
    return detail::decodeRawValueEnum<ReorderOn>(in, "ReorderOn", [](std::string_view s) { return fromString<ReorderOn>(s); });
}

}  // namespace vazadar
