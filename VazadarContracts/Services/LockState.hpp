#pragma once
// Whether someone trustworthy is in front of the computer: the screen lock, sleeping displays
// and another user's session on the seat.
#include <optional>
#include <string>

#include "VazadarPlatform/System/LoginSessionState.hpp"

namespace vazadar {

struct LockState {
    bool screenLocked = false;
    bool screensAsleep = false;
    bool sessionInactive = false;

    bool operator==(const LockState&) const = default;

    // One reading of logind: the session's LockedHint and the negation of its Active
    // property. Sleeping displays have no source and read false; without logind or a session
    // of ours all three are false.
    static LockState current();
    // The stricter reading: nothing when logind knows no session of ours (nobody logged in).
    static std::optional<LockState> currentWithDisplays();
    static LockState from(const LoginSessionState& session);

    // Request text is shown only while nothing is locked, asleep or switched away, and on a
    // restricted surface only for the "normal" sensitivity.
    bool allowsRequestText(const std::optional<std::string>& sensitivity, bool surfaceRestricted) const;
};

}  // namespace vazadar
