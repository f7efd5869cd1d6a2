#pragma once
// What logind says about this user's login session.
namespace vazadar {

struct LoginSessionState {
    bool lockedHint = false;  // the session's screen lock is up
    bool active = true;       // the session has the seat (no other user switched in)

    bool operator==(const LoginSessionState&) const = default;
};

}  // namespace vazadar
