#pragma once
// A category of synced settings; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class SettingsCategory { look, keys, menubar };

inline constexpr std::array<SettingsCategory, 3> settingsCategoryAllCases{
    SettingsCategory::look,
    SettingsCategory::keys,
    SettingsCategory::menubar,
};

constexpr std::string_view toString(SettingsCategory value) {
    switch (value) {
        case SettingsCategory::look: return "look";
        case SettingsCategory::keys: return "keys";
        case SettingsCategory::menubar: return "menubar";
    }
    return "look";
}

template <>
inline std::optional<SettingsCategory> fromString<SettingsCategory>(std::string_view raw) {
    for (SettingsCategory v : settingsCategoryAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

}  // namespace vazadar
