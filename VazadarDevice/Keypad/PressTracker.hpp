#pragma once
#include <set>
#include <vector>

#include "VazadarContracts/Device/KeypadInputEvent.hpp"

namespace vazadar {

// Turns successive held sets into key and page events.
struct PressTracker {
    std::set<int> keys;
    std::set<PageButton> pages;

    std::vector<KeypadInputEvent> update(const std::set<int>& held);
    std::vector<KeypadInputEvent> update(const std::set<PageButton>& held);
    bool operator==(const PressTracker&) const = default;
};

}  // namespace vazadar
