#pragma once
// The topics the topic index built, and the session-to-topic membership.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Topics/TopicGrouping.hpp"
#include "VazadarContracts/Topics/TopicSnapshot.hpp"

namespace vazadar {

struct TopicCatalog {
    TopicGrouping grouping = TopicGrouping::none;
    std::vector<TopicSnapshot> topics;
    std::map<std::string, std::string> membership;  // session uid -> topic id
    uint64_t revision = 0;

    // The first topic with this id.
    std::optional<TopicSnapshot> topic(std::string_view id) const;

    bool operator==(const TopicCatalog&) const = default;
};

inline void hashInto(Hasher& h, const TopicCatalog& c) {
    h.combineAll(toString(c.grouping), c.topics, c.membership, c.revision);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicCatalog);
