#pragma once
// The state of one topic: its definition, members, placement and counts.
#include <cstdint>
#include <set>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Topics/TopicDefinition.hpp"
#include "VazadarContracts/Topics/TopicPlacement.hpp"

namespace vazadar {

struct TopicSnapshot {
    TopicDefinition definition;
    std::set<std::string> memberUIDs;
    TopicPlacement placement;
    int64_t waiting = 0;  // members waiting for permission or an answer
    int64_t working = 0;  // members thinking, in a tool, streaming or compacting
    int64_t remote = 0;   // members on a remote host

    int64_t memberCount() const { return static_cast<int64_t>(memberUIDs.size()); }
    // At least one member and every member remote.
    bool isAllRemote() const { return !memberUIDs.empty() && remote == memberCount(); }

    bool operator==(const TopicSnapshot&) const = default;
};

inline void hashInto(Hasher& h, const TopicSnapshot& s) {
    h.combine(s.definition);
    hashStringSet(h, s.memberUIDs);
    h.combineAll(s.placement, s.waiting, s.working, s.remote);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicSnapshot);
