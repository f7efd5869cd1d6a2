#pragma once
// A category of synced settings; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class SettingsCategory { look, keys, menubar };

template <>
struct RawValueNames<SettingsCategory> {
    static constexpr std::string_view typeName = "SettingsCategory";
    static constexpr RawValueTable<SettingsCategory, 3> table{{
        {SettingsCategory::look, "look"},
        {SettingsCategory::keys, "keys"},
        {SettingsCategory::menubar, "menubar"},
    }};
};

inline constexpr auto settingsCategoryAllCases = allCases<SettingsCategory>;

// The name shown to the user.
constexpr std::string_view title(SettingsCategory category) {
    switch (category) {
        case SettingsCategory::look: return "Look";
        case SettingsCategory::keys: return "Keys and sessions";
        case SettingsCategory::menubar: return "Menu bar and hand-over";
    }
    return "Look";
}

}  // namespace vazadar
