#include "Vazadar/VazadarApp/Shell/TrayIconState.hpp"

namespace vazadar {

TrayIconState TrayIconState::make(const TakeoverState& takeover, int64_t waitingSessions, bool waitingDot,
                                  bool waitingCount) {
    const bool dot = waitingSessions >= 1 && waitingDot;
    TrayIconState state;
    if (takeover.isSeized()) state.mode = dot ? Mode::waiting : Mode::normal;
    else state.mode = dot ? Mode::waitingReleased : Mode::released;
    switch (state.mode) {
    case Mode::normal: state.label = "Vazadar: in control"; break;
    case Mode::released: state.label = "Vazadar: keypad released"; break;
    case Mode::waiting:
    case Mode::waitingReleased: state.label = "Vazadar: a session needs you"; break;
    }
    if (waitingCount && waitingSessions >= 1) state.title = std::to_string(waitingSessions);
    return state;
}

}  // namespace vazadar
