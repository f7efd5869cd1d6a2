#pragma once
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// A permission request or question that waits on a session.
struct PendingDecision {
    std::optional<std::string> label = std::nullopt;
    Date since;
    std::optional<std::string> requestText = std::nullopt;
    std::optional<bool> shortenedBySource = std::nullopt;
    std::optional<std::string> agentID = std::nullopt;  // the subagent the request belongs to

    bool operator==(const PendingDecision&) const = default;
};

inline void hashInto(Hasher& h, const PendingDecision& d) {
    h.combineAll(d.label, d.since, d.requestText, d.shortenedBySource, d.agentID);
}

}  // namespace vazadar
