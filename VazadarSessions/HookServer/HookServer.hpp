#pragma once
// The local HTTP/1.1 server the agents' hook scripts call: loopback TCP or a Unix-domain
// socket, token-checked hook, control, test-control and adapter routes, and held permission
// requests and questions. All state lives on the server queue.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/AdapterRequestGate.hpp"
#include "VazadarSessions/HookServer/ControlCommand.hpp"
#include "VazadarSessions/HookServer/ControlReply.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"
#include "VazadarContracts/Session/SessionTrackerError.hpp"
#include "VazadarSessions/HookServer/TestControlRequest.hpp"

namespace vazadar {

class HookTransport;
class HTTPConnection;
class QueueTimer;
class SerialQueue;
class UnixSocketListener;

// 1 to 64 ASCII letters.
bool isValidHookEventName(std::string_view name);
// The body is a JSON object whose "transcript_path" is absolute and runs through "/.codex/".
bool hookBodyHasCodexTranscript(std::string_view body);

class HookServer : public std::enable_shared_from_this<HookServer> {
public:
    using ControlHandler = std::function<void(ControlCommand, std::function<void(ControlReply)>)>;
    using TestControlHandler = std::function<void(TestControlRequest, std::function<void(ControlReply)>)>;
    using Reply = std::function<void(HTTPResponse)>;

    static constexpr size_t maxConnections = 64;
    static constexpr size_t maxUntrustedConnections = 16;
    static constexpr size_t maxAdapterConnections = 8;
    static constexpr double controlReplyTimeout = 2.0;
    static constexpr double adapterReplyTimeout = 3.0;
    static constexpr size_t maxHeldRequests = 16;
    static constexpr size_t maxHeldQuestions = 8;
    static constexpr int maxRequestsInParse = 16;
    static constexpr int maxQuestionsInParse = 8;
    static constexpr size_t maxKeptBodyBytes = 524288;
    static constexpr double maxExtendedHold = 600.0;
    static constexpr double keypadApprovalWindow = 120.0;
    static constexpr double keypadQuestionWindow = 600.0;

    struct Options {
        // Reverse-DNS prefix of the three queue labels.
        std::string labelPrefix = "com.vazadar";
        std::string token;
        std::string controlToken;  // empty: every test-control path fails the token check
        std::function<void(const AgentKind&, const std::string& event, const std::string& body, Date receivedAt)> onHook;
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
        // Sweep period and limits of idle and slow connections.
        double sweepInterval = 1.0;
        double testControlReplyTimeout = TestControlTiming::replyTimeout;
    };

    static std::shared_ptr<HookServer> create(Options options);
    ~HookServer();
    HookServer(const HookServer&) = delete;
    HookServer& operator=(const HookServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks one); returns the bound port. Not on the server queue.
    std::expected<uint16_t, SessionTrackerError> listen(uint16_t port, double timeout = 2.0);
    std::expected<void, SessionTrackerError> listen(const std::string& unixSocketPath);
    // Drops held requests without an answer, closes every connection. Not on the server queue.
    void stop();

    ApprovalDecisionOutcome decideApproval(const std::string& requestID, bool allow);
    ApprovalDecisionOutcome decideAwayApproval(const std::string& requestID, bool allow);
    QuestionAnswerOutcome answerQuestion(const std::string& requestID, const std::string& digest,
                                         const std::vector<std::vector<int>>& answers);
    QuestionAnswerOutcome answerAwayQuestion(const std::string& requestID, const std::string& digest,
                                             const std::vector<std::vector<int>>& answers);
    void extendHold(const std::string& requestID, Date until);
    void releaseHeld(const std::string& requestID);
    // For a caller already on the server queue.
    void releaseHeldNow(const std::string& requestID);

    SerialQueue& queue() { return *queue_; }
    SerialQueue& controlQueue() { return *controlQueue_; }
    SerialQueue& approvalParseQueue() { return *approvalParseQueue_; }

    // Snapshot of the held requests, oldest first (taken on the server queue).
    std::vector<HeldApproval> heldApprovals();
    size_t connectionCount();

private:
    friend class HTTPConnection;

    enum class RouteKind { respond, hook, hold, pending, adapter };
    struct RouteResult {
        RouteKind kind = RouteKind::respond;
        HTTPResponse response;
        AgentKind agent;
        std::string event;
        bool question = false;
    };
    struct PendingApproval {
        HeldApproval info;
        Date deadline;
        std::shared_ptr<QueueTimer> timer;
        std::weak_ptr<HTTPConnection> connection;
        Reply reply;
        std::string body;
    };
    struct ParsedHold;

    explicit HookServer(Options options);

    Date now() const;
    void rejected();
    void accept(std::shared_ptr<HookTransport> transport);
    void startSweepTimer();
    void sweepConnections();
    void forget(const std::shared_ptr<HTTPConnection>& connection);
    void startAccepting(std::shared_ptr<boost::asio::ip::tcp::acceptor> acceptor);

    // Routing.
    bool passesPathCheck(const std::vector<std::string_view>& pieces) const;
    std::optional<HTTPResponse> screenHead(const HTTPRequestHead& head, bool isUnixSocket, HTTPConnection& connection);
    RouteResult route(const HTTPRequest& request, bool isAdapter, bool isUnixSocket, Reply reply);
    void forwardToAdapterAPI(HTTPRequest request, Reply reply);
    void deliverOnce(HTTPResponse response, std::shared_ptr<bool> once, Reply reply);

    // Held requests.
    void beginHold(const AgentKind& agent, std::string body, bool question, const std::shared_ptr<HTTPConnection>& connection,
                   Reply reply);
    void admitHeldRequest(std::shared_ptr<ParsedHold> parsed);
    void registerHold(std::shared_ptr<ParsedHold> parsed, const std::shared_ptr<HTTPConnection>& connection);
    void respond(const std::string& pendingID, std::optional<HTTPResponse> response);
    void timeOutHeld(const std::string& requestID);
    ApprovalDecisionOutcome decide(const std::string& requestID, bool allow, bool fromPhone);
    QuestionAnswerOutcome answer(const std::string& requestID, const std::string& digest,
                                 const std::vector<std::vector<int>>& answers, bool fromPhone);

    Options options_;
    // Declared first: destroyed after every socket that runs on them.
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<SerialQueue> controlQueue_;
    std::shared_ptr<SerialQueue> approvalParseQueue_;

    std::shared_ptr<boost::asio::ip::tcp::acceptor> listener_;
    std::shared_ptr<UnixSocketListener> unixListener_;
    std::map<HTTPConnection*, std::shared_ptr<HTTPConnection>> connections_;
    size_t adapterConnections_ = 0;
    uint64_t nextSerial_ = 0;
    std::shared_ptr<QueueTimer> sweepTimer_;

    std::map<std::string, PendingApproval> pendingApprovals_;
    std::vector<std::string> approvalOrder_;
    int approvalsInParse_ = 0;
    int questionsInParse_ = 0;
    uint64_t approvalNonce_ = 0;
    std::string approvalGeneration_;
};

}  // namespace vazadar
