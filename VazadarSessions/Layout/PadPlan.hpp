#pragma once
// One planned keypad page: the layout, the topic presentation it was planned with, the grid
// page and the grid page count. Compared to tell whether anything on the pad changed.
#include <cstdint>
#include <optional>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Topics/TopicPresentation.hpp"

namespace vazadar {

struct PadPlan {
    PadLayout layout;
    std::optional<TopicPresentation> topics;
    int64_t page = 0;
    int64_t pageCount = 1;

    PadPlan() = default;
    PadPlan(PadLayout layout, int64_t page, int64_t pageCount)
        : layout(std::move(layout)), page(page), pageCount(pageCount) {}
    PadPlan(PadLayout layout, std::optional<TopicPresentation> topics, int64_t page, int64_t pageCount)
        : layout(std::move(layout)), topics(std::move(topics)), page(page), pageCount(pageCount) {}

    bool operator==(const PadPlan&) const = default;
};

// The layout; 0, or 1 and the presentation; the page; the page count.
inline void hashInto(Hasher& h, const PadPlan& p) { h.combineAll(p.layout, p.topics, p.page, p.pageCount); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadPlan);
