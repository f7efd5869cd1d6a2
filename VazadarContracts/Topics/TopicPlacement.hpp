#pragma once
// Where the sessions of one topic sit on the keys: slot s is key s % 8 of page s / 8.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct TopicPlacement {
    std::map<std::string, int64_t> slots;  // session uid -> slot
    std::set<std::string> pinnedUIDs;
    uint64_t revision = 0;

    // Eight-key pages needed: 1 when empty or every slot is below 8, else max slot / 8 + 1.
    int64_t pageCount() const;
    // The uid whose slot is page * 8 + key, if any.
    std::optional<std::string> uid(int64_t key, int64_t page) const;

    bool operator==(const TopicPlacement&) const = default;
};

// Sets are fed as their size then their elements in (sorted) order.
void hashStringSet(Hasher& h, const std::set<std::string>& set);
void hashInto(Hasher& h, const TopicPlacement& p);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicPlacement);
