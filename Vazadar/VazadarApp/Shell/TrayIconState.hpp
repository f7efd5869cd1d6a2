#pragma once
// What the tray icon shows: the glyph mode, the accessible label and the waiting count.
#include <cstdint>
#include <string>

#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

struct TrayIconState {
    enum class Mode { normal, waiting, released, waitingReleased };

    Mode mode = Mode::released;
    std::string label;
    // The count drawn into the icon; empty when none is drawn.
    std::string title;
    bool operator==(const TrayIconState&) const = default;

    // `waitingDot` and `waitingCount` are the two menu-bar settings.
    static TrayIconState make(const TakeoverState& takeover, int64_t waitingSessions, bool waitingDot,
                              bool waitingCount);
};

}  // namespace vazadar
