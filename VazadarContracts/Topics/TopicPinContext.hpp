#pragma once
// The topic, slot and navigation revision under which a session was pinned.
#include <cstdint>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct TopicPinContext {
    std::string topicID;
    int64_t slot = 0;
    uint64_t navigationRevision = 0;

    bool operator==(const TopicPinContext&) const = default;
};

inline void hashInto(Hasher& h, const TopicPinContext& c) { h.combineAll(c.topicID, c.slot, c.navigationRevision); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicPinContext);
