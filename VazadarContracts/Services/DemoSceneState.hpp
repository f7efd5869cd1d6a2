#pragma once
// What a playing demo scene shows at one moment.
#include <cstdint>
#include <optional>
#include <vector>

#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct DemoSceneState {
    std::vector<SessionSnapshot> sessions;
    PadMode mode = PadMode::grid();
    std::optional<ApprovalKeyState> approval;
    // Grows with every state of a scene.
    int64_t revision = 0;

    bool operator==(const DemoSceneState&) const = default;
};

}  // namespace vazadar
