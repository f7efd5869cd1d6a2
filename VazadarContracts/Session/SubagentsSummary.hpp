#pragma once
// The key that sums up a page of a session's subagents.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct SubagentsSummary {
    int64_t shown = 0;
    int64_t total = 0;
    int64_t page = 0;  // counted from 0
    int64_t pageCount = 0;

    // "3 of 11".
    std::string countLabel() const;
    // "Page 2 of 3"; absent for fewer than two pages.
    std::optional<std::string> pageLabel() const;

    bool operator==(const SubagentsSummary&) const = default;
};

inline void hashInto(Hasher& h, const SubagentsSummary& s) { h.combineAll(s.shown, s.total, s.page, s.pageCount); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SubagentsSummary);
