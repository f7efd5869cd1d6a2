#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// Everything the session tracker is told when it starts.
struct SessionTrackingConfiguration {
    uint16_t hookPort = 0;
    // Must not be empty: the tracker refuses to start with "The hook token is empty.".
    std::string hookToken{};
    std::vector<std::string> remoteHosts{};  // order matters
    bool showBackgroundSessions = false;
    std::optional<std::string> claudeCLI{};  // the claude program's path
    std::unordered_set<AgentKind> enabledAgents{};
    // When present, the hook server listens on this Unix-domain socket instead of hookPort.
    std::optional<std::string> hookSocketPath{};
    // When absent, every control request is refused.
    std::optional<std::string> controlToken{};

    bool operator==(const SessionTrackingConfiguration&) const = default;
};

void hashInto(Hasher& h, const SessionTrackingConfiguration& c);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SessionTrackingConfiguration);
