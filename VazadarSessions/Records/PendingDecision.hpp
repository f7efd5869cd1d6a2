#pragma once
#include <optional>
#include <string>

#include "Date.hpp"
#include "Hasher.hpp"

namespace vazadar {

// A permission request or question that waits on a session.
struct PendingDecision {
    std::optional<std::string> label;
    Date since;
    std::optional<std::string> requestText;
    std::optional<bool> shortenedBySource;
    std::optional<std::string> agentID;  // the subagent the request belongs to

    bool operator==(const PendingDecision&) const = default;
};

inline void hashInto(Hasher& h, const PendingDecision& d) {
    h.combineAll(d.label, d.since, d.requestText, d.shortenedBySource, d.agentID);
}

}  // namespace vazadar
