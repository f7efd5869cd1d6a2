#pragma once
// What the navigation state hands the planner, renderers and popover about topics.
#include <cstdint>
#include <optional>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/HubNavigationTarget.hpp"
#include "VazadarContracts/Topics/TopicGrouping.hpp"
#include "VazadarContracts/Topics/TopicSnapshot.hpp"

namespace vazadar {

struct TopicPresentation {
    TopicGrouping grouping = TopicGrouping::none;
    TopicSnapshot active;
    uint64_t navigationRevision = 0;
    bool pickerOpen = false;
    uint64_t pickerEpoch = 0;  // raised each time the picker opens and closes
    int64_t pickerPage = 0;
    int64_t pickerPageCount = 0;
    uint64_t catalogRevision = 0;
    std::vector<TopicSnapshot> entries;  // in picker order
    std::optional<HubNavigationTarget> globalTarget;

    bool operator==(const TopicPresentation&) const = default;
};

inline void hashInto(Hasher& h, const TopicPresentation& p) {
    h.combineAll(toString(p.grouping), p.active, p.navigationRevision, p.pickerOpen, p.pickerEpoch, p.pickerPage,
                 p.pickerPageCount, p.catalogRevision, p.entries, p.globalTarget);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicPresentation);
