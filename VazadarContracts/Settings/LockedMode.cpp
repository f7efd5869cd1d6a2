#include "VazadarContracts/Settings/LockedMode.hpp"

#include "VazadarPlatform/JSON/RawValueEnumCoding.hpp"

namespace vazadar {

JSON toJSON(LockedMode value) { return JSON(std::string(toString(value))); }

DecodeResult<LockedMode> fromJSON(const JSONIn& in, JSONTag<LockedMode>) {
    return detail::decodeRawValueEnum<LockedMode>(in, "LockedMode", [](std::string_view s) { return fromString<LockedMode>(s); });
}

}  // namespace vazadar
