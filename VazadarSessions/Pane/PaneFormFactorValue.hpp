#pragma once
// The form factor a pane client asks for.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

enum class PaneFormFactorValue { automatic, keypad, portrait, landscape, list };

inline constexpr std::array<PaneFormFactorValue, 5> allPaneFormFactors{
    PaneFormFactorValue::automatic, PaneFormFactorValue::keypad, PaneFormFactorValue::portrait,
    PaneFormFactorValue::landscape, PaneFormFactorValue::list};

// "auto", "keypad", "portrait", "landscape", "list".
std::string_view toString(PaneFormFactorValue value);
// Exactly one of the five texts, case-sensitively.
std::optional<PaneFormFactorValue> paneFormFactorFromString(std::string_view text);

}  // namespace vazadar
