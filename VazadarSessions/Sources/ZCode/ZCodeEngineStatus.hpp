#pragma once
// Whether ZCode's desktop app runs, and since when its current engine runs.
#include <optional>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct ZCodeEngineStatus {
    bool running = false;
    // The earliest "zcode-cli" process under the app, else the app's own start.
    std::optional<Date> startedAt{};

    static ZCodeEngineStatus notRunning() { return {}; }

    bool operator==(const ZCodeEngineStatus&) const = default;
};

}  // namespace vazadar
