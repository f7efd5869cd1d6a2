#include "VazadarContracts/Settings/ColourKeysBy.hpp"

#include "VazadarPlatform/JSON/RawValueEnumCoding.hpp"

namespace vazadar {

JSON toJSON(ColourKeysBy value) { return JSON(std::string(toString(value))); }

DecodeResult<ColourKeysBy> fromJSON(const JSONIn& in, JSONTag<ColourKeysBy>) {
    return detail::decodeRawValueEnum<ColourKeysBy>(in, "ColourKeysBy", [](std::string_view s) { return fromString<ColourKeysBy>(s); });
}

}  // namespace vazadar
