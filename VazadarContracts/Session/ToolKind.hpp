#pragma once
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// The kind of tool a session or subagent is running. Raw values are the case names.
enum class ToolKind { shell, edit, read, web, delegate, plan, integration, other };

template <>
struct RawValueNames<ToolKind> {
    static constexpr std::string_view typeName = "ToolKind";
    static constexpr RawValueTable<ToolKind, 8> table{{
        {ToolKind::shell, "shell"},
        {ToolKind::edit, "edit"},
        {ToolKind::read, "read"},
        {ToolKind::web, "web"},
        {ToolKind::delegate, "delegate"},
        {ToolKind::plan, "plan"},
        {ToolKind::integration, "integration"},
        {ToolKind::other, "other"},
    }};
};

inline constexpr auto toolKindAllCases = allCases<ToolKind>;

}  // namespace vazadar
