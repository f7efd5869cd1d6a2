#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

// The kind of tool a session or subagent is running. Raw values are the case names.
enum class ToolKind { shell, edit, read, web, delegate, plan, integration, other };

inline constexpr std::array<ToolKind, 8> toolKindAllCases{
    ToolKind::shell, ToolKind::edit, ToolKind::read, ToolKind::web,
    ToolKind::delegate, ToolKind::plan, ToolKind::integration, ToolKind::other,
};

std::string_view toString(ToolKind kind);
template <class E>
std::optional<E> fromString(std::string_view raw);
// Exact, case-sensitive raw value match.
template <>
std::optional<ToolKind> fromString<ToolKind>(std::string_view raw);

DecodeResult<ToolKind> fromJSON(const JSONIn& in, JSONTag<ToolKind>);
JSON toJSON(ToolKind kind);

}  // namespace vazadar
