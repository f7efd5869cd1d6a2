#include "ReorderOn.hpp"

#include "RawValueEnumCoding.hpp"

namespace vazadar {

Json toJSON(ReorderOn value) { return Json(std::string(toString(value))); }

DecodeResult<ReorderOn> fromJSON(const JSONIn& in, JSONTag<ReorderOn>) {
    return detail::decodeRawValueEnum<ReorderOn>(in, "ReorderOn", [](std::string_view s) { return fromString<ReorderOn>(s); });
}

}  // namespace vazadar
