#pragma once
// The agent source behind the adapter API: outside tools of the same user register adapters
// on the hook socket and push their sessions; the user's decisions travel back as events.
// All state lives on the source's serial queue except the API token and the backlog count,
// which `lock_` guards.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/AdapterRequestGate.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterPoll.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRecord.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterSourceOutput.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterStoredSession.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class QueueTimer;
class SerialQueue;

class ExternalAdapterSource final : public TrackerSource,
                                    public AdapterRequestGate,
                                    public std::enable_shared_from_this<ExternalAdapterSource> {
public:
    using Output = AdapterSourceOutput;

    struct Options {
        std::string labelPrefix = std::string(kApplicationIdentifierPrefix);
        std::function<Date()> now;                       // default: the system clock
        std::function<bool(int32_t)> isOwnLiveProcess;   // default: a live process of our uid
        std::function<void()> beforeHandle;              // called as each request starts on the queue
        double sweepInterval = 1.0;
        // Hands over the end of a waiting event poll, due after its seconds, to be run on the
        // source's queue; none: a timer on that queue.
        std::function<void(double seconds, std::function<void()> end)> schedulePollEnd;
    };

    static constexpr int maxRegistered = 8;
    static constexpr size_t maxAdapterRecords = 32;
    static constexpr int maxBacklog = 256;
    static constexpr size_t maxPolls = 4;
    static constexpr size_t maxSessionsPerAdapter = 32;
    static constexpr double idleRegistration = 60;
    static constexpr double sessionGrace = 600;
    static constexpr double adapterSilence = 15;

    static std::shared_ptr<ExternalAdapterSource> create(Options options, std::function<void(const Output&)> onChange);
    ~ExternalAdapterSource() override;

    // Turns the API on with `token`, changes it (every registration ends), or turns it off
    // (nothing or empty: everything is reset). Synchronous; never call from the queue.
    void setToken(const std::optional<std::string>& token);
    // The user's allow and deny lists and allowed fingerprints. Asynchronous.
    void setAccess(const std::unordered_set<AgentKind>& allowed, const std::unordered_set<AgentKind>& denied,
                   const std::unordered_map<AgentKind, std::string>& fingerprints);
    // The user's hue overrides for registration answers. Asynchronous.
    void setHues(const std::unordered_map<AgentKind, double>& hues);
    // A finished session (key text adapter/host/id) becomes idle. Asynchronous.
    void settleFinishedSession(std::string uid);
    // A tap on an adapter session (its key text): true when the ordinary opening should still run.
    // Synchronous; never call from the queue.
    bool tap(const std::string& uid);
    // Decision and answer events dropped before their request expired or was acknowledged.
    int64_t droppedDecisionEvents();
    // Replaces the change callback (called on the queue). Synchronous.
    void setOnChange(std::function<void(const Output&)> onChange);
    // Waits for the queue (tests and teardown).
    void sync();
    Output output();

    // TrackerSource
    void stop() override;
    void setApproveAgents(const std::unordered_set<AgentKind>& agents) override;
    void acknowledgeDone(const std::string& uid) override { settleFinishedSession(uid); }
    std::vector<RequestHolder> holds() const override { return {RequestHolder::adapter}; }
    // Decisions and answers for "adapter:" request ids, run synchronously on the queue.
    ApprovalDecisionOutcome decideHeld(const std::string& requestID, bool allow) override;
    QuestionAnswerOutcome answerHeld(const std::string& requestID, const std::string& digest, const Answers& picks) override;

    // AdapterRequestGate
    std::optional<HTTPResponse> guardRequest(const std::map<std::string, std::string>& headers, bool chunked,
                                             size_t declaredLength, bool isUnixSocket) override;
    bool submit(HTTPRequest request, std::function<void(HTTPResponse)> reply) override;
    HTTPResponse busyResponse() const override;

    static HTTPResponse methodNotAllowedResponse();
    static HTTPResponse noRouteResponse();

private:
    ExternalAdapterSource(Options options, std::function<void(const Output&)> onChange);
    void startSweeping();

    std::optional<std::string> token() const;
    void process(const HTTPRequest& request, const std::function<void(HTTPResponse)>& reply);
    HTTPResponse route(const HTTPRequest& request);
    HTTPResponse routeAdapter(const HTTPRequest& request, const std::vector<std::string>& segments, Date now);
    HTTPResponse infoResponse(const HTTPRequest& request, const std::string& token) const;
    HTTPResponse registerAdapter(const AgentKind& id, const JSONValue::Object& body, Date now);
    HTTPResponse unregisterAdapter(const AgentKind& id);
    HTTPResponse replaceSessions(const AgentKind& id, const JSONValue::Object& body, Date now);
    HTTPResponse upsertSession(const AgentKind& id, const std::string& sessionID, const JSONValue::Object& body, Date now);
    HTTPResponse removeSession(const AgentKind& id, const std::string& sessionID, const std::optional<std::string>& query);
    HTTPResponse heartbeat(const AgentKind& id, Date now);
    HTTPResponse pollEvents(const AgentKind& id, const JSONValue::Object& body);
    HTTPResponse deliverEvents(const AgentKind& id, int64_t after);
    bool parkPoll(const HTTPRequest& request, const HTTPResponse& response, const std::function<void(HTTPResponse)>& reply);
    void completePoll(const AgentKind& id);
    bool queueEvent(const AgentKind& id, AdapterEvent event);
    void pruneEvents(const AgentKind& id);
    bool isStale(const AgentKind& id, const AdapterEvent& event, Date now) const;
    bool isLive(const AdapterStoredSession& stored, Date now) const;
    AdapterStoredSession* storedWithCorrelation(const std::string& requestID, SessionKey& key);
    AdapterRecord& requireRegistered(const AgentKind& id);

    void publish();
    void endRegistration(const AgentKind& id);
    void endAllRegistrations();
    void reset();
    void expireIdleAdapters(Date now);
    void sweep();
    void trimAdapters();
    void reconcileRequests();
    void answerPoll(const AgentKind& id, HTTPResponse response);

    bool isAllowed(const AgentKind& id) const;
    bool isEnabled(const AgentKind& id) const;
    ExternalAdapterInfo adapterInfo(const AgentKind& id, const AdapterRecord& record) const;
    AdapterSessionRow publishedSession(const AdapterStoredSession& stored, Date now) const;

    Options options_;
    std::function<void(const Output&)> onChange_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<QueueTimer> sweepTimer_;

    mutable std::mutex lock_;
    std::optional<std::string> token_;  // guarded by lock_
    int backlog_ = 0;                   // guarded by lock_

    // Keyed by the adapter id's text.
    std::map<std::string, AdapterRecord> adapters_;
    std::map<SessionKey, AdapterStoredSession> sessions_;
    std::map<std::string, AdapterPoll> polls_;
    TokenBucket global_{100, 100};
    std::set<std::string> allowed_;
    std::set<std::string> denied_;
    std::map<std::string, std::string> approved_;
    std::map<std::string, double> hues_;
    std::set<std::string> approveAgents_;
    Output lastOutput_;
    int64_t droppedDecisionEvents_ = 0;
};

}  // namespace vazadar
