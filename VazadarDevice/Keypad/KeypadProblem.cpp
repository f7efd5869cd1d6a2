#include "VazadarDevice/Keypad/KeypadProblem.hpp"

namespace vazadar {

void KeypadProblem::update(const TakeoverState& state) {
    if (state.is<TakeoverState::Disconnected>() || state.is<TakeoverState::Seizing>()) return;
    auto text = state.errorMessage();
    if (!text) {
        message.reset();
        notPermitted = false;
        return;
    }
    auto contains = [&](const char* needle) { return text->find(needle) != std::string::npos; };
    if (contains("0xE00002E2") || contains("Input Monitoring")) {
        notPermitted = true;
        message = permissionMessage;
        return;
    }
    notPermitted = contains("not permitted");
    if (notPermitted) {
        message = permissionMessage;
    } else if (contains("exclusive access") || contains("0xE00002C5")) {
        message = busyMessage;
    } else {
        message.reset();
    }
}

}  // namespace vazadar
