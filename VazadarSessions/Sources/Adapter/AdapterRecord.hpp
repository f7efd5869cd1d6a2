#pragma once
// Everything the source knows of one adapter id: its registration, liveness, limiter,
// allow fingerprint and event channel. Lives until the source is reset.
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterEventChannel.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterIconSpec.hpp"
#include "VazadarSessions/Sources/Adapter/TokenBucket.hpp"

namespace vazadar {

struct AdapterRecord {
    static constexpr double requestsPerSecond = 20;
    static constexpr double requestBurst = 60;

    AgentDescriptor descriptor{};
    std::vector<std::string> urlSchemes{};
    std::vector<std::string> warnings{};
    std::optional<AdapterIconSpec> icon{};
    bool registered = false;
    Date lastSeenAt{};
    TokenBucket bucket{requestsPerSecond, requestBurst};
    std::string fingerprint{};
    std::optional<AdapterEventChannel> channel{};

    bool operator==(const AdapterRecord&) const = default;
};

}  // namespace vazadar
