#pragma once
// The source's own copy of one pushed session: its lifetime and its pending UI request.
#include <optional>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRequest.hpp"
#include "VazadarSessions/Tracker/ReadyMadeSessions.hpp"

namespace vazadar {

struct AdapterStoredSession {
    static constexpr double defaultTTL = 120;

    AdapterSessionRow session{};  // `visible` false and no pending request in this copy
    double ttl = defaultTTL;      // seconds
    Date renewedAt{};
    std::optional<AdapterRequest> request{};

    bool operator==(const AdapterStoredSession&) const = default;
};

}  // namespace vazadar
