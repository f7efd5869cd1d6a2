#pragma once
// Which mode the frame loop runs in, from what the controller knows; the first rule that
// yields a mode wins and `off` is never chosen.
#include <cstdint>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoopMode.hpp"
#include "Vazadar/VazadarApp/KeyActions/KeysWhileAway.hpp"
#include "VazadarContracts/Services/PaneDemandMode.hpp"
#include "VazadarContracts/Services/PhonePadStatus.hpp"

namespace vazadar {

struct LoopModeRule {
    bool seized = false;
    bool wantsTakeover = false;
    KeysWhileAway keysWhileAway = KeysWhileAway::live;
    bool awayEnabled = false;
    PhonePadStatus phones;
    int64_t previewClients = 0;
    bool popoverVisible = false;
    PaneDemandMode paneDemand;

    // Connected phones want key images rendered (not the pad state only).
    static bool phoneImageDemand(const PhonePadStatus& phones);
    FrameLoopMode mode() const;
};

}  // namespace vazadar
