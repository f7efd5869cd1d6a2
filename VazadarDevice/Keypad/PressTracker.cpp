#include "VazadarDevice/Keypad/PressTracker.hpp"

namespace vazadar {

std::vector<KeypadInputEvent> PressTracker::update(const std::set<int>& held) {
    std::vector<KeypadInputEvent> events;
    for (int k : keys)
        if (!held.count(k)) events.push_back(KeypadInputEvent::keyUp(k));
    for (int k : held)
        if (!keys.count(k)) events.push_back(KeypadInputEvent::keyDown(k));
    keys = held;
    return events;
}

std::vector<KeypadInputEvent> PressTracker::update(const std::set<PageButton>& held) {
    std::vector<KeypadInputEvent> events;
    for (auto b : {PageButton::left, PageButton::right})
        if (pages.count(b) && !held.count(b)) events.push_back(KeypadInputEvent::pageUp(b));
    for (auto b : {PageButton::left, PageButton::right})
        if (held.count(b) && !pages.count(b)) events.push_back(KeypadInputEvent::pageDown(b));
    pages = held;
    return events;
}

}  // namespace vazadar
