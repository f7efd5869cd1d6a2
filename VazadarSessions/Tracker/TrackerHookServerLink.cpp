#include "VazadarSessions/Tracker/TrackerHookServerLink.hpp"

#include <utility>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarSessions/Tracker/TrackerHookIntake.hpp"

namespace vazadar {

TrackerHookServerLink::TrackerHookServerLink(Options options) : options_(std::move(options)) {}

std::expected<TrackerHookServerLink::Opened, SessionTrackerError> TrackerHookServerLink::open(
    const SessionTrackingConfiguration& configuration, int64_t generation) const {
    if (configuration.hookToken.empty()) return std::unexpected(SessionTrackerError::invalidToken());
    auto server = makeServer(configuration, generation);
    if (configuration.hookSocketPath) {
        auto listened = server->listen(*configuration.hookSocketPath);
        if (!listened) {
            server->stop();
            return std::unexpected(listened.error());
        }
        return Opened{server, HookEndpoint::unixSocket(*configuration.hookSocketPath)};
    }
    auto listened = server->listen(configuration.hookPort, 2.0);
    if (!listened) {
        server->stop();
        return std::unexpected(listened.error());
    }
    return Opened{server, HookEndpoint::tcp(*listened)};
}

std::shared_ptr<HookServer> TrackerHookServerLink::makeServer(const SessionTrackingConfiguration& configuration,
                                                              int64_t generation) const {
    const std::weak_ptr<const void> owner = options_.owner;
    const Options* link = &options_;
    HookServer::Options options;
    options.labelPrefix = options_.labelPrefix;
    options.token = configuration.hookToken;
    options.controlToken = configuration.controlToken.value_or("");
    options.adapterAPI = options_.adapterAPI;
    options.onHook = [owner, link, generation](const AgentKind& agent, const std::string& event, const ParsedHookBody& body,
                                               Date at) {
        if (auto alive = owner.lock()) link->intake->receiveBody(agent, event, body, at, generation);
    };
    options.control = [owner, link]() -> std::optional<HookServer::ControlHandler> {
        auto alive = owner.lock();
        if (!alive) return std::nullopt;
        return link->control();
    };
    options.testControl = [owner, link]() -> std::optional<HookServer::TestControlHandler> {
        auto alive = owner.lock();
        if (!alive) return std::nullopt;
        return link->testControl();
    };
    options.onRejected = [owner, link] {
        if (auto alive = owner.lock()) link->intake->countRejected();
    };
    options.onStateChange = [owner, link](const HookServerState& state) {
        if (auto alive = owner.lock()) link->stateChanged(state);
    };
    options.approvalPolicy = [owner, link](const AgentKind& agent) {
        auto alive = owner.lock();
        if (!alive) return false;
        return link->approves(agent);
    };
    options.onApproval = [owner, link, generation](const ApprovalServerEvent& event) {
        if (auto alive = owner.lock()) link->serverEvent(event, generation);
    };
    options.approvalHold = 25.0;
    options.questionHold = 600.0;
    options.now = options_.now;
    options.sessionGrantMatcher = [owner, link](const std::string& uid, const AgentKind& agent, const std::string& tool,
                                                const std::string& digest) {
        auto alive = owner.lock();
        if (!alive) return false;
        return link->grantMatches(uid, agent, tool, digest);
    };
    options.maxTotalBodyBytes = 8388608;
    if (options_.adjust) options_.adjust(options);
    return HookServer::create(std::move(options));
}

}  // namespace vazadar
