#pragma once
// The local HTTP/1.1 server the agents' hook scripts call: loopback TCP or a Unix-domain
// socket, its connections, and the router and held-request store they hand requests to.
// All state lives on the server queue.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "VazadarContracts/Session/SessionTrackerError.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/HookServer/HookServerOptions.hpp"

namespace vazadar {

class HeldRequestStore;
class HookRouter;
class HookTransport;
class HTTPConnection;
class QueueTimer;
class SerialQueue;
class UnixSocketListener;

class HookServer : public std::enable_shared_from_this<HookServer> {
public:
    using Options = HookServerOptions;
    using ControlHandler = HookServerOptions::ControlHandler;
    using TestControlHandler = HookServerOptions::TestControlHandler;
    using Reply = std::function<void(HTTPResponse)>;

    static constexpr size_t maxConnections = 64;
    static constexpr size_t maxUntrustedConnections = 16;
    static constexpr size_t maxAdapterConnections = 8;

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

    explicit HookServer(Options options);

    void rejected();
    void accept(std::shared_ptr<HookTransport> transport);
    size_t untrustedCount() const;
    bool hasRoom() const;
    // The oldest untrusted connection idle for the eviction grace, else null.
    HTTPConnection* evictable(double now) const;
    // Pauses the listeners while there is no room and nothing to evict; resumes them after.
    void updateAccepting();
    void startSweepTimer();
    void sweepConnections();
    void forget(const std::shared_ptr<HTTPConnection>& connection);
    void startAccepting(std::shared_ptr<boost::asio::ip::tcp::acceptor> acceptor);
    // Refuses an adapter request from its head, or counts its connection as an adapter's.
    std::optional<HTTPResponse> screenHead(const HTTPRequestHead& head, bool isUnixSocket, HTTPConnection& connection);
    // Hands a hook event to the owner.
    void reportHook(const AgentKind& agent, const std::string& event, const ParsedHookBody& body);

    std::shared_ptr<const Options> options_;
    // Declared first: destroyed after every socket that runs on them.
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<SerialQueue> controlQueue_;
    std::shared_ptr<SerialQueue> approvalParseQueue_;

    std::shared_ptr<HookRouter> router_;
    std::shared_ptr<HeldRequestStore> held_;
    std::shared_ptr<boost::asio::ip::tcp::acceptor> listener_;
    std::shared_ptr<UnixSocketListener> unixListener_;
    bool tcpAcceptFailing_ = false;  // logged once per episode of failed accepts
    bool tcpAccepting_ = false;      // an accept or its retry is outstanding
    bool acceptPaused_ = false;
    std::shared_ptr<QueueTimer> evictionTimer_;
    std::map<HTTPConnection*, std::shared_ptr<HTTPConnection>> connections_;
    size_t adapterConnections_ = 0;
    uint64_t nextSerial_ = 0;
    std::shared_ptr<QueueTimer> sweepTimer_;
};

}  // namespace vazadar
