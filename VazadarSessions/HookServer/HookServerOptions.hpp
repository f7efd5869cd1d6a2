#pragma once
// What a hook server is started with: tokens, the handlers it calls and its hold times.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"
#include "VazadarSessions/HookServer/AdapterRequestGate.hpp"
#include "VazadarSessions/HookServer/ControlCommand.hpp"
#include "VazadarSessions/HookServer/ControlReply.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"
#include "VazadarSessions/HookServer/TestControlRequest.hpp"

namespace vazadar {

struct HookServerOptions {
    using ControlHandler = std::function<void(ControlCommand, std::function<void(ControlReply)>)>;
    using TestControlHandler = std::function<void(TestControlRequest, std::function<void(ControlReply)>)>;

    // Reverse-DNS prefix of the three queue labels.
    std::string labelPrefix = "com.vazadar";
    std::string token;
    std::string controlToken;  // empty: every test-control path fails the token check
    // Each hook's body, parsed once; the owner converts it to a JSONValue off the server queue.
    std::function<void(const AgentKind&, const std::string& event, const ParsedHookBody& body, Date receivedAt)> onHook;
    std::function<std::optional<ControlHandler>()> control;
    std::function<void()> onRejected;
    std::function<void(const HookServerState&)> onStateChange;
    std::function<bool(const AgentKind&)> approvalPolicy;
    std::function<void(const ApprovalServerEvent&)> onApproval;
    double approvalHold = 25.0;
    double questionHold = 600.0;
    std::function<Date()> now;
    std::shared_ptr<AdapterRequestGate> adapterAPI;
    std::function<std::optional<TestControlHandler>()> testControl;
    std::function<bool(const std::string& sessionUID, const AgentKind&, const std::string& toolName,
                       const std::string& inputDigest)>
        sessionGrantMatcher;
    size_t maxTotalBodyBytes = 8388608;
    // Sweep period and limits of idle and slow connections, in seconds: a request's head and
    // body, a connection with no request, the drain of a refused body.
    double sweepInterval = 1.0;
    double headTimeLimit = 2.0;
    double bodyTimeLimit = 5.0;
    double idleLimit = 30.0;
    double lingerLimit = 2.0;
    // With the untrusted connections at their limit, a new connection evicts the oldest one
    // idle for this long; while none is, new connections wait in the listen backlog.
    double evictionGrace = 1.0;
    // How long the control, test-control and adapter handlers have to answer, and an adapter
    // connection to take a response.
    double controlReplyTimeout = 2.0;
    double testControlReplyTimeout = TestControlTiming::replyTimeout;
    double adapterReplyTimeout = 3.0;
    double adapterSendCheck = 3.0;

    Date currentDate() const { return now ? now() : Date::now(); }
};

}  // namespace vazadar
