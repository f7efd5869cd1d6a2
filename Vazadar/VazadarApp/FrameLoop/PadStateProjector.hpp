#pragma once
// Builds the pad state sent to phones from the frame loop's published plan; answers a
// new output only when the state changed. Beside the projection, the helpers that the pad
// state model shares.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PadStateOutput.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct PadStateRequest {
    using ComposerState = std::function<std::optional<JSONValue::Object>(const SessionSnapshot&)>;

    PadPlan plan;
    std::vector<SessionSnapshot> sessions;
    Appearance appearance;
    std::optional<HubSummary> hub;
    std::optional<double> allowHoldStart;
    std::optional<double> sendHoldStart;
    double time = 0;  // seconds since the reference date
    std::string layoutIdentity;
    ComposerState composerState;  // empty when the application has none
};

class PadStateProjector {
public:
    // The composer state of one session as its identity counts it.
    struct ComposerIdentity {
        bool enabled = false;
        std::string turn;
        std::string stateHash;
        std::string computerID;
        // Absent for no state; a missing key or another type reads as false or "".
        static std::optional<ComposerIdentity> make(const std::optional<JSONValue::Object>& state);
        bool operator==(const ComposerIdentity&) const = default;
    };

    virtual ~PadStateProjector() = default;
    virtual std::optional<PadStateOutput> project(const PadStateRequest& request) = 0;

    // The first focus key, in index order, that is an allow key without feedback while the
    // allow hold runs, or a send key in send mode while the send hold runs: (key, hold start).
    static std::optional<std::pair<int64_t, double>> holdTarget(const PadPlan& plan, std::optional<double> allowHoldStart,
                                                                std::optional<double> sendHoldStart);
    // The sessions of the session and focus keys, each uid once, in order of first appearance.
    static std::vector<SessionSnapshot> shownSessions(const PadPlan& plan);
    // The plan with the hold progress of every deny, allow and send key set to 0.
    static PadPlan identityPlan(const PadPlan& plan);
};

}  // namespace vazadar
