#pragma once
// What the pane clients ask of the frame loop.
#include <cstdint>

namespace vazadar {

struct PaneDemandMode {
    enum class Kind { live, none, onStateChange };
    Kind kind = Kind::none;
    int64_t maxFPS = 0;  // live only

    static PaneDemandMode live(int64_t maxFPS) { return {Kind::live, maxFPS}; }
    static PaneDemandMode none() { return {}; }
    static PaneDemandMode onStateChange() { return {Kind::onStateChange, 0}; }

    bool operator==(const PaneDemandMode&) const = default;
};

}  // namespace vazadar
