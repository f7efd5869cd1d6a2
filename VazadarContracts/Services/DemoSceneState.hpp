#pragma once
// What a playing demo scene shows at one moment.
#include <vector>

#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct DemoSceneState {
    std::vector<SessionSnapshot> sessions;
    PadMode mode = PadMode::grid();

    bool operator==(const DemoSceneState&) const = default;
};

}  // namespace vazadar
