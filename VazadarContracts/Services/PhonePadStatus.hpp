#pragma once
// The phone pad service as the application shows it.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Pad/PadTileLayout.hpp"
#include "VazadarContracts/Services/PadRenderMode.hpp"

namespace vazadar {

struct PhonePadStatus {
    bool running = false;
    int64_t connected = 0;  // authenticated phones
    std::set<std::string> connectedPhoneIDs;
    std::optional<std::string> fingerprint;
    std::optional<std::string> error;
    std::vector<PadTileLayout> layouts;
    bool stateWanted = false;  // phones want the pad state instead of images
    std::set<std::string> relayCapablePhoneIDs;
    std::set<std::string> connectionPhoneIDs;
    std::set<std::string> relayTunnelConnectionIDs;
    std::map<std::string, PadRenderMode> renderModes;  // as each phone reports it

    bool operator==(const PhonePadStatus&) const = default;
};

}  // namespace vazadar
