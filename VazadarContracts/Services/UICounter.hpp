#pragma once
// User-interface actions telemetry counts per day; the raw value is the counted key.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class UICounter { popover, settings, onboarding, focus, subagents, hotkeyToggle, hotkeyMenu };

template <>
struct RawValueNames<UICounter> {
    static constexpr std::string_view typeName = "UICounter";
    static constexpr RawValueTable<UICounter, 7> table{{
        {UICounter::popover, "popover"},
        {UICounter::settings, "settings"},
        {UICounter::onboarding, "onboarding"},
        {UICounter::focus, "focus"},
        {UICounter::subagents, "subagents"},
        {UICounter::hotkeyToggle, "hotkeyToggle"},
        {UICounter::hotkeyMenu, "hotkeyMenu"},
    }};
};

}  // namespace vazadar
