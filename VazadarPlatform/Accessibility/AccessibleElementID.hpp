#pragma once
// Names one element of another application's accessibility tree: the application's bus name
// and the element's object path. Equal names mean the same element.
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct AccessibleElementID {
    std::string bus{};
    std::string path{};
    bool operator==(const AccessibleElementID&) const = default;
};

inline void hashInto(Hasher& h, const AccessibleElementID& id) {
    h.combine(id.bus);
    h.combine(id.path);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AccessibleElementID);
