#pragma once
// One checked item of an agent, a line of its detail page's "Sources" list.
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct AgentSource {
    std::string title;
    std::string path;
    std::string value;
    bool ok = false;
    // Informational: when not ok it is not shown as a fault.
    bool neutral = false;

    bool operator==(const AgentSource&) const = default;
};

inline void hashInto(Hasher& h, const AgentSource& s) { h.combineAll(s.title, s.path, s.value, s.ok, s.neutral); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AgentSource);
