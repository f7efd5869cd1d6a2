#pragma once
// A refusal of the self-update code, carrying the whole sentence the user is shown.
#include <string>

namespace vazadar {

struct UpdateError {
    enum class Kind { invalid, authorizationExpired, replayedStatus, conflictingStatus, unstableIdentity, differentSigningIdentity };

    Kind kind = Kind::invalid;
    // The sentence of `invalid`.
    std::string message;

    static UpdateError invalid(std::string message) { return {Kind::invalid, std::move(message)}; }
    static UpdateError of(Kind kind) { return {kind, {}}; }

    // The user text.
    std::string description() const;
    bool operator==(const UpdateError&) const = default;
};

}  // namespace vazadar
