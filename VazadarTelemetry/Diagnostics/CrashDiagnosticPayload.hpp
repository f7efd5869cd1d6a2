#pragma once
// A batch of crash reports from an operating system's diagnostics service: when the batch
// ends and, per crash, what the service says of the application, the system, the signal and
// the crashing call stacks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct CrashDiagnosticPayload {
    struct Crash {
        std::string applicationVersion;
        std::string applicationBuildVersion;
        // The service's operating-system text, such as "macOS 14.5 (23F79)".
        std::string osVersion;
        std::optional<int32_t> signal;
        std::optional<int32_t> exceptionType;
        // JSON text: {"callStacks": [{"threadAttributed": ..., "callStackRootFrames": [frame]}]},
        // each frame with binaryUUID, binaryName, offsetIntoBinaryTextSegment, address and
        // subFrames.
        std::string callStackTree;
        bool operator==(const Crash&) const = default;
    };

    Date timeStampEnd;
    std::vector<Crash> crashes;
};

}  // namespace vazadar
