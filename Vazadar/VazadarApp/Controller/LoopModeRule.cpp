#include "Vazadar/VazadarApp/Controller/LoopModeRule.hpp"

#include "Vazadar/VazadarApp/Controller/AppHostLookups.hpp"

namespace vazadar {

bool LoopModeRule::phoneImageDemand(const PhonePadStatus& phones) { return !phoneImageKeys(phones).empty(); }

FrameLoopMode LoopModeRule::mode() const {
    const bool phoneConnected = phones.connected >= 1;
    if (seized && wantsTakeover) {
        // Away hands a suspended keypad's work to the connected phones.
        const bool awayToPhones = keysWhileAway == KeysWhileAway::suspended && awayEnabled && phoneConnected;
        if (!awayToPhones) return FrameLoopMode::drive;
    }
    if (phoneConnected && phoneImageDemand(phones)) return FrameLoopMode::phoneOnly;
    if (previewClients > 0 || popoverVisible) return FrameLoopMode::previewOnly;
    if (paneDemand.kind == PaneDemandMode::Kind::live) return FrameLoopMode::previewOnly;
    return FrameLoopMode::planOnly;
}

}  // namespace vazadar
