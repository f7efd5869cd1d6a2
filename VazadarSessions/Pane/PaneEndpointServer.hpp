#pragma once
// The pane endpoint: a same-user HTTP service on a Unix-domain socket through which outside
// pane clients long-poll the pad's published frames and send input. It owns the socket and
// the discovery file, the published state and its counters, the held polls, and reports
// demand (who watches, at what rate) to the application. Every field lives on its queue.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "VazadarContracts/Services/PaneDemandMode.hpp"
#include "VazadarContracts/Session/SessionTrackerError.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"
#include "VazadarSessions/Pane/PaneDemand.hpp"
#include "VazadarSessions/Pane/PaneEndpointOptions.hpp"
#include "VazadarSessions/Pane/PaneFrame.hpp"
#include "VazadarSessions/Pane/PaneHostFlags.hpp"
#include "VazadarSessions/Pane/PaneInputCommand.hpp"
#include "VazadarSessions/Pane/PaneInputResult.hpp"
#include "VazadarSessions/Pane/PanePublishedState.hpp"

namespace vazadar {

class PaneHTTPConnection;
class QueueTimer;
class SerialQueue;
class UnixSocketListener;

class PaneEndpointServer : public std::enable_shared_from_this<PaneEndpointServer> {
public:
    using Reply = std::function<void(HTTPResponse)>;
    using InputReply = std::function<void(PaneInputResult)>;
    // The command, the client's process id (when the socket told it) and the one reply.
    using InputHandler = std::function<void(PaneInputCommand, std::optional<int32_t>, InputReply)>;
    using DemandHandler = std::function<void(int64_t, PaneDemandMode, PaneFormFactorValue)>;

    static std::shared_ptr<PaneEndpointServer> create(PaneEndpointOptions options = {});
    ~PaneEndpointServer();
    PaneEndpointServer(const PaneEndpointServer&) = delete;
    PaneEndpointServer& operator=(const PaneEndpointServer&) = delete;

    // Handlers; set before start. Any thread but the endpoint queue.
    void setOnDemandModeChange(DemandHandler handler);
    void setOnInput(InputHandler handler);
    // Whether a client process's application is in front; true for every peer by default.
    void setPeerForegroundTest(std::function<bool(int32_t)> test);

    // Listens on `socketPath` and writes the discovery file; a running endpoint gets a new
    // listener, token and file. Without a token a new one is made. Not on the endpoint queue.
    std::expected<void, SessionTrackerError> start(const std::string& socketPath, const std::filesystem::path& discoveryPath,
                                                   std::optional<std::string> token = std::nullopt);
    // Closes everything without answers and removes the discovery file if it is still ours.
    void stop();

    // Asynchronous.
    void setHostState(PaneHostFlags flags);
    void publishFrame(PaneFrame frame);
    void refreshDemand();

    struct Presented {
        uint64_t epoch = 0;
        std::optional<PanePresentedApproval> approval;
        std::optional<PanePresentedApproval> denyApproval;
        std::optional<PanePresentedQuestion> question;
        // The focus hit boxes the same frame showed.
        std::vector<PaneFocusRect> rects;
    };
    // Synchronous reads; not on the endpoint queue.
    Presented presentedRequests();
    PaneDemand demand();
    uint64_t currentSeq();
    uint64_t currentEpoch();

    SerialQueue& queue() { return *queue_; }

private:
    friend class PaneHTTPConnection;
    friend struct PaneEndpointServerTestAccess;

    enum class RouteOutcome { immediate, heldPoll, pendingInput };
    struct Routed {
        RouteOutcome outcome = RouteOutcome::immediate;
        HTTPResponse response;
    };
    struct PollWaiter {
        uint64_t afterSeq = 0;
        std::string initialHostState;
        SubscriberVisibility visibility;
        std::optional<int32_t> peerPID;
        PaneFormFactorValue formFactor = PaneFormFactorValue::automatic;
        std::weak_ptr<PaneHTTPConnection> connection;
        std::shared_ptr<QueueTimer> timer;
        Reply reply;
    };
    struct RecentSubscriber {
        double at = 0;
        PaneDemand::Watcher watcher;
    };
    struct VisibilityOverride {
        SubscriberVisibility visibility;
        double at = 0;
    };

    explicit PaneEndpointServer(PaneEndpointOptions options);
    double now() const;

    // Lifecycle and publishing (on the queue).
    void listenerAccepted(UniqueFD fd);
    void acceptConnection(std::shared_ptr<PaneHTTPConnection> connection);
    void connectionClosed(PaneHTTPConnection* connection);
    void wakeDueWaiters();
    void reportDemandIfChanged();
    PaneDemand computeDemand();
    void ensureSweepTimer();
    void stopSweepTimerIfIdle();
    void sweep();
    void closeAll();

    // Wire side (on the queue).
    std::optional<HTTPResponse> authenticate(const HTTPRequest& request) const;
    Routed route(const HTTPRequest& request, PaneHTTPConnection& connection, Reply reply);
    Routed handleStateRequest(const HTTPRequest& request, PaneHTTPConnection& connection, Reply reply);
    Routed handleInputRequest(const HTTPRequest& request, PaneHTTPConnection& connection, Reply reply);
    HTTPResponse handleVisibilityRequest(const HTTPRequest& request, PaneHTTPConnection& connection);
    HTTPResponse handleUnsubscribe(PaneHTTPConnection& connection);
    void applyPeerVisibility(int32_t peer, const SubscriberVisibility& visibility, bool foregroundPollsOnly);
    void pollTimedOut(PaneHTTPConnection* connection);
    HTTPResponse stateResponse(uint64_t afterSeq) const;

    PaneEndpointOptions options_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<SerialQueue> inputQueue_;
    DemandHandler onDemandModeChange_;
    InputHandler onInput_;
    mutable std::mutex foregroundLock_;
    std::function<bool(int32_t)> isPeerForeground_;

    std::string tokenBytes_;
    std::optional<std::string> tokenString_;
    std::optional<std::filesystem::path> discoveryPath_;
    std::shared_ptr<UnixSocketListener> listener_;
    std::map<PaneHTTPConnection*, std::shared_ptr<PaneHTTPConnection>> connections_;
    std::shared_ptr<QueueTimer> sweepTimer_;
    std::map<PaneHTTPConnection*, PollWaiter> waiters_;
    std::optional<RecentSubscriber> recentSubscriber_;
    std::map<int32_t, VisibilityOverride> peerVisibilityOverrides_;
    PaneFormFactorValue requestedFormFactor_ = PaneFormFactorValue::automatic;
    PaneDemand lastReported_;
    PanePublishedState state_;
    uint64_t serialCounter_ = 0;
};

}  // namespace vazadar
