#include "VazadarContracts/Session/ToolKind.hpp"

#include "VazadarPlatform/JSON/RawValueEnumCoding.hpp"

namespace vazadar {

std::string_view toString(ToolKind kind) {
    switch (kind) {
        case ToolKind::shell: return "shell";
        case ToolKind::edit: return "edit";
        case ToolKind::read: return "read";
        case ToolKind::web: return "web";
        case ToolKind::delegate: return "delegate";
        case ToolKind::plan: return "plan";
        case ToolKind::integration: return "integration";
        case ToolKind::other: return "other";
    }
    return "other";
}

template <>
std::optional<ToolKind> fromString<ToolKind>(std::string_view raw) {
    for (ToolKind k : toolKindAllCases) {
        if (toString(k) == raw) return k;
    }
    return std::nullopt;
}

DecodeResult<ToolKind> fromJSON(const JSONIn& in, JSONTag<ToolKind>) {
    return detail::decodeRawValueEnum<ToolKind>(in, "ToolKind", fromString<ToolKind>);
}

JSON toJSON(ToolKind kind) { return JSON(std::string(toString(kind))); }

}  // namespace vazadar
