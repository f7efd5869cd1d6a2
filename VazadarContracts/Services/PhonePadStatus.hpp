#pragma once
// The phone pad service as the application shows it.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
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
    // The keys of each layout the phones asked for as images, when they said.
    std::optional<std::unordered_map<PadTileLayout, std::set<int64_t>>> imageKeys;
    bool stateWanted = false;  // phones want the pad state instead of images
    std::set<std::string> relayCapablePhoneIDs;
    std::set<std::string> connectionPhoneIDs;
    std::set<std::string> relayTunnelConnectionIDs;
    std::map<std::string, PadRenderMode> renderModes;  // as each phone reports it

    bool operator==(const PhonePadStatus&) const = default;

    // `imageKeys` when the phones said; otherwise every key of each listed layout.
    std::unordered_map<PadTileLayout, std::set<int64_t>> effectiveImageKeys() const {
        if (imageKeys) return *imageKeys;
        std::unordered_map<PadTileLayout, std::set<int64_t>> out;
        for (const auto& layout : layouts) out[layout] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        return out;
    }
};

}  // namespace vazadar
