#pragma once
// Whether the keypad goes dark while the user is away: only when the setting asks for it and
// no Away phone could be used instead. Each change suspends or resumes the loop once.
#include "Vazadar/VazadarApp/KeyActions/KeysWhileAway.hpp"

namespace vazadar {

struct KeysWhileAwayGate {
    enum class Action { none, suspend, resume };

    static Action decide(KeysWhileAway keys, bool awayPhoneConnected, bool suspendedForAway) {
        const bool dark = keys == KeysWhileAway::suspended && !awayPhoneConnected;
        if (dark) return suspendedForAway ? Action::none : Action::suspend;
        return suspendedForAway ? Action::resume : Action::none;
    }
};

}  // namespace vazadar
