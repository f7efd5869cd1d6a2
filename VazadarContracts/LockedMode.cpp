#include "LockedMode.hpp"

#include "RawValueEnumCoding.hpp"

namespace vazadar {

Json toJSON(LockedMode value) { return Json(std::string(toString(value))); }

DecodeResult<LockedMode> fromJSON(const JSONIn& in, JSONTag<LockedMode>) {
    return detail::decodeRawValueEnum<LockedMode>(in, "LockedMode", [](std::string_view s) { return fromString<LockedMode>(s); });
}

}  // namespace vazadar
