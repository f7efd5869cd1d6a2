#include "Vazadar/VazadarApp/Settings/KeypadCardState.hpp"

#include <fmt/format.h>

#include "VazadarContracts/Session/StatusCopy.hpp"

namespace vazadar {

KeypadCardState KeypadCardState::of(const TakeoverState& takeover, const std::optional<std::string>& keypadName) {
    KeypadCardState state;
    state.title = keypadName ? *keypadName : std::string(defaultTitle);
    if (takeover.is<TakeoverState::Disconnected>()) {
        state.chip = "Not connected";
        state.primaryEnabled = false;
    } else if (takeover.is<TakeoverState::Released>()) {
        state.chip = std::string(StatusCopy::notDriven);
    } else if (takeover.is<TakeoverState::Seizing>()) {
        state.chip = "Taking over";
        state.dot = KeypadChipDot::gold;
        state.primary = Primary::release;
    } else if (takeover.is<TakeoverState::Seized>()) {
        state.chip = "In control";
        state.dot = KeypadChipDot::positive;
        state.primary = Primary::release;
        state.identifyEnabled = true;
        state.explanationShown = true;
    } else {
        state.chip = "Takeover failed";
        state.dot = KeypadChipDot::terra;
    }
    return state;
}

std::string_view KeypadCardState::primaryTitle(Primary primary) {
    return primary == Primary::release ? "Release keypad" : "Take over keypad";
}

std::string KeypadCardState::countsLine(int64_t sessions, int64_t waiting) {
    // fmt formats numbers the same in every locale.
    return fmt::format("{} {} \u00B7 {} waiting", sessions, sessions == 1 ? "session" : "sessions", waiting);
}

std::string_view KeypadCardState::caption(bool hasImage) {
    return hasImage ? "Live, as on your keypad" : "Session keys off";
}

}  // namespace vazadar
