#pragma once
// Where a press on the hub key leads across topics.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct HubNavigationTarget {
    std::string sessionUID;
    std::string displayName;
    AgentKind agent;
    std::optional<std::string> remoteHost;
    std::string destinationTopicID;
    std::string destinationTopicName;
    int64_t destinationPage = 0;
    int64_t destinationPageCount = 0;
    // The navigation revision the target was computed for; a stale target is not followed.
    uint64_t presentationRevision = 0;

    bool operator==(const HubNavigationTarget&) const = default;
};

inline void hashInto(Hasher& h, const HubNavigationTarget& t) {
    h.combineAll(t.sessionUID, t.displayName, t.agent, t.remoteHost, t.destinationTopicID, t.destinationTopicName,
                 t.destinationPage, t.destinationPageCount, t.presentationRevision);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HubNavigationTarget);
