#pragma once
// The fingerprints of the outside adapters the user allowed. An allowance belongs to the
// adapter as it was when allowed: a stored fingerprint is never replaced by a new one, so an
// adapter whose fingerprint changed is asked about again instead of keeping its allowance.
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

struct ExternalAdapterAllowance {
    AgentKind kind;
    bool allowed = false;  // adapters awaiting the user or denied are not allowed
    std::string fingerprint;
};

struct AllowedFingerprints {
    struct Outcome {
        // A first fingerprint was stored for an allowed adapter.
        bool stored = false;
        // Allowed adapters whose fingerprint differs from the stored one: to be asked again.
        std::vector<AgentKind> changed;
        bool operator==(const Outcome&) const = default;
    };

    static Outcome remember(const std::vector<ExternalAdapterAllowance>& adapters, const AppPrefs& prefs);
};

}  // namespace vazadar
