#include "ColourKeysBy.hpp"

#include "RawValueEnumCoding.hpp"

namespace vazadar {

Json toJSON(ColourKeysBy value) { return Json(std::string(toString(value))); }

DecodeResult<ColourKeysBy> fromJSON(const JSONIn& in, JSONTag<ColourKeysBy>) {
    return detail::decodeRawValueEnum<ColourKeysBy>(in, "ColourKeysBy", [](std::string_view s) { return fromString<ColourKeysBy>(s); });
}

}  // namespace vazadar
