#pragma once
#include <cstdint>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// Errors of starting the tracker and its hook server.
struct SessionTrackerError {
    enum class Case { portInUse, listenerFailed, invalidToken };

    Case kind = Case::invalidToken;
    uint16_t port = 0;     // portInUse
    std::string message;   // listenerFailed

    static SessionTrackerError portInUse(uint16_t port) { return SessionTrackerError{Case::portInUse, port, {}}; }
    static SessionTrackerError listenerFailed(std::string message) {
        return SessionTrackerError{Case::listenerFailed, 0, std::move(message)};
    }
    static SessionTrackerError invalidToken() { return SessionTrackerError{}; }

    // The user-facing sentence.
    std::string description() const;

    bool operator==(const SessionTrackerError&) const = default;
};

inline void hashInto(Hasher& h, const SessionTrackerError& v) { h.combineAll(v.kind, v.port, v.message); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SessionTrackerError);
