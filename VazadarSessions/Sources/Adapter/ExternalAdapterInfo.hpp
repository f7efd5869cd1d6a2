#pragma once
// The published view of one adapter record, for the tracker and the application.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterIconSpec.hpp"

namespace vazadar {

enum class ExternalAdapterAccess { awaitingUser, allowed, denied };

struct ExternalAdapterInfo {
    AgentDescriptor descriptor{};
    ExternalAdapterAccess access = ExternalAdapterAccess::awaitingUser;
    bool isRegistered = false;
    int64_t lastSeenAt = 0;  // whole seconds since 1970
    std::vector<std::string> urlSchemes{};
    std::vector<std::string> warnings{};
    int64_t sessionCount = 0;
    std::optional<AdapterIconSpec> icon{};

    // The fingerprint the user's allow is bound to, recomputed from this registration.
    std::string allowFingerprint() const;

    bool operator==(const ExternalAdapterInfo&) const = default;
};

}  // namespace vazadar
