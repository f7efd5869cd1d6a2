#include "VazadarSessions/Pane/PaneFormFactorValue.hpp"

namespace vazadar {

std::string_view toString(PaneFormFactorValue value) {
    switch (value) {
    case PaneFormFactorValue::automatic: return "auto";
    case PaneFormFactorValue::keypad: return "keypad";
    case PaneFormFactorValue::portrait: return "portrait";
    case PaneFormFactorValue::landscape: return "landscape";
    case PaneFormFactorValue::list: return "list";
    }
    return "auto";
}

std::optional<PaneFormFactorValue> paneFormFactorFromString(std::string_view text) {
    for (auto value : allPaneFormFactors)
        if (toString(value) == text) return value;
    return std::nullopt;
}

}  // namespace vazadar
