#pragma once
// What a pane client declared about its pane: shown at a frame rate, hidden, or nothing.
#include <cstdint>

namespace vazadar {

struct SubscriberVisibility {
    enum class Kind { foreground, hidden, legacy };
    Kind kind = Kind::legacy;
    int64_t maxFPS = 0;  // foreground only

    static SubscriberVisibility foreground(int64_t maxFPS) { return {Kind::foreground, maxFPS}; }
    static SubscriberVisibility hidden() { return {Kind::hidden, 0}; }
    static SubscriberVisibility legacy() { return {}; }

    bool operator==(const SubscriberVisibility&) const = default;
};

}  // namespace vazadar
