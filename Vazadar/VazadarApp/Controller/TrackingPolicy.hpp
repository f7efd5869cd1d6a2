#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "VazadarContracts/Services/AdapterRegistering.hpp"
#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"
#include "VazadarSessions/Tracker/SessionTrackerExtras.hpp"

namespace vazadar {

// How the tracker is configured from the settings, and the ordering policy last handed to it.
class TrackingPolicy {
public:
    struct AppliedOrder {
        ReorderOn reorderOn = ReorderOn::turns;
        int64_t recencyMinutes = 0;
        bool operator==(const AppliedOrder&) const = default;
    };

    static constexpr uint16_t fallbackHookPort = 47800;
    static constexpr int64_t fallbackRecencyMinutes = 120;
    static constexpr int64_t maximumRecencyMinutes = 10080;

    // A new configuration from the settings; the control token is left out.
    static SessionTrackingConfiguration configuration(const AppPrefs& prefs, const std::optional<std::string>& claudeCLI,
                                                      const AdapterRegistering::AgentSet& enabledAgents,
                                                      const std::string& hookSocketPath);
    static int64_t recencyMinutes(const AppPrefs& prefs);
    // Agents whose hooks are in place: installed, awaiting review or outdated.
    static std::unordered_set<AgentKind> expectedHookAgents(const AdapterRegistering::StatusMap& status);

    // Hands the tracker the order policy unless it was already given; true when it was handed.
    bool applyReorderPolicy(const AppPrefs& prefs, SessionTrackerExtras& tracker);
    // Forgets what was handed, so the next application hands it again.
    void forget() { appliedOrder_.reset(); }
    const std::optional<AppliedOrder>& appliedOrder() const { return appliedOrder_; }

private:
    std::optional<AppliedOrder> appliedOrder_;
};

}  // namespace vazadar
