#pragma once
// Builds the tracker's hook server from a configuration, opens its listener and relays the
// server's callbacks: bodies and refusals to the hook intake, the rest to the owner's
// relays. Nothing is relayed once the owner is gone; the link holds no state of its own.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/SessionTrackerError.hpp"
#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/AdapterRequestGate.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/HookServer/HookServerOptions.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"

namespace vazadar {

class HookServer;
class TrackerHookIntake;

class TrackerHookServerLink {
public:
    struct Options {
        std::string labelPrefix;
        // The server's clock.
        std::function<Date()> now;
        // Changes the server's options last.
        std::function<void(HookServerOptions&)> adjust;
        std::weak_ptr<const void> owner;
        // Owned by the owner.
        TrackerHookIntake* intake = nullptr;
        std::function<std::optional<HookServerOptions::ControlHandler>()> control;
        std::function<std::optional<HookServerOptions::TestControlHandler>()> testControl;
        std::function<void(const HookServerState&)> stateChanged;
        // The adapter API behind "/a" on the Unix socket; none refuses those requests.
        std::shared_ptr<AdapterRequestGate> adapterAPI;
        // Whether the keypad answers an agent's held requests (never one answered through its own
        // channel).
        std::function<bool(const AgentKind&)> approves;
        // A held or released request, on the server's queue.
        std::function<void(const ApprovalServerEvent&, int64_t generation)> serverEvent;
        std::function<bool(const std::string& sessionUID, const AgentKind&, const std::string& toolName,
                           const std::string& inputDigest)>
            grantMatches;
    };

    struct Opened {
        std::shared_ptr<HookServer> server;
        HookEndpoint endpoint;
    };

    explicit TrackerHookServerLink(Options options);

    // A server for the run `generation`, listening where the configuration says; none without
    // a hook token, and a server that cannot listen is stopped.
    std::expected<Opened, SessionTrackerError> open(const SessionTrackingConfiguration& configuration, int64_t generation) const;

private:
    std::shared_ptr<HookServer> makeServer(const SessionTrackingConfiguration& configuration, int64_t generation) const;

    // Constant after construction.
    Options options_;
};

}  // namespace vazadar
