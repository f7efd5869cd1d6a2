#pragma once
// Which of the two system permissions Vazadar needs is missing.
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class LivePermissionKind { inputMonitoring, accessibility };

template <>
struct RawValueNames<LivePermissionKind> {
    static constexpr std::string_view typeName = "LivePermissionKind";
    static constexpr RawValueTable<LivePermissionKind, 2> table{
        {{LivePermissionKind::inputMonitoring, "inputMonitoring"}, {LivePermissionKind::accessibility, "accessibility"}}};
};

}  // namespace vazadar
