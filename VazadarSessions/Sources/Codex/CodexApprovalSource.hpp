#pragma once
// Follows a Codex app-server over JSON-RPC and answers its approval requests from the keypad.
// It reaches the server through `codex app-server proxy` (here, or on a remote host through
// ssh) speaking WebSocket over the child's pipes, or at a loopback ws:// URL. It polls the loaded
// threads, reads or resumes the tracked ones, feeds the approval state machine and registry, and
// writes decisions back, each request answered at most once. Every field lives on its serial
// queue; start, update and decide queue their work, stop, canDecide and attemptedFingerprints
// expect to be called on the queue.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/PipedChild.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppServerApprovalRegistry.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalSourceOptions.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalState.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalUnixWebSocket.hpp"

namespace vazadar {

class CodexWebSocketConnection;
class QueueTimer;
class SerialQueue;

class CodexApprovalSource : public std::enable_shared_from_this<CodexApprovalSource> {
public:
    using Options = CodexApprovalSourceOptions;

    struct Output {
        bool connected = false;
        std::map<std::string, CodexApprovalState::Thread> states;
        std::set<std::string> loadedThreadIDs;
        bool answersSupported = false;
        std::set<std::string> subscribedThreadIDs;
        std::map<std::string, PendingApprovalInfo> approvals;

        bool operator==(const Output&) const = default;
    };

    struct Call {
        enum class Kind { read, resume, initialize, loaded };
        Kind kind = Kind::initialize;
        std::string threadID;
    };
    struct Pending {
        Call call;
        double started = 0;
    };
    struct Attempt {
        std::string wireKey;
        double started = 0;
        bool written = false;
        std::function<void(ApprovalDecisionOutcome)> completion;
    };

    static constexpr size_t maxBufferedBytes = 2097152;
    static constexpr size_t maxLineBytes = 1048576;
    static constexpr size_t maxTracked = 128;
    static constexpr size_t maxAttemptedFingerprints = 4095;
    static constexpr double maxRetryDelay = 10;
    static constexpr double minimumCadence = 0.25;

    CodexApprovalSource(Options options, std::function<void(const Output&)> onChange);
    ~CodexApprovalSource();

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }
    void start();
    void stop();
    void update(std::set<std::string> trackedThreadIDs, std::set<std::string> activeThreadIDs);
    bool canDecide(const PendingApprovalInfo& info);
    void decide(PendingApprovalInfo info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion);
    const CodexApprovalFingerprints& attemptedFingerprints() const;
    // One timer step; a harness drives it when automaticallyPoll is off.
    void tick();

    static bool isValidThreadID(std::string_view id) { return !id.empty() && id.size() <= 256; }
    // A text of 1 to 1024 UTF-8 bytes without control characters.
    static bool userAgentGate(const JSONValue* userAgent);

private:
    friend struct CodexApprovalSourceTestAccess;

    std::string host() const;
    bool waitingForBackOff() const;
    void growBackOff();
    void connect();
    void launch(const CodexProxyCommand& command);
    void handleOutput(std::string_view bytes, uint64_t generation);
    void receiveLines(std::string_view bytes);
    void handleLine(const JSONValue& message, size_t byteCount);
    enum class AnswerStep { proceed, done, dropped };
    AnswerStep handleAnswer(const Pending& pending, const JSONValue& message);
    bool handleInitialize(const JSONValue::Object& result);
    bool handleLoaded(const JSONValue::Object& result);
    void handOffToRegistry(const JSONValue& message);
    void sendRequest(Call call, const std::string& method, JSONValue::Object params);
    void sendJSON(const JSONValue& message, std::function<void()> onWritten = {});
    bool write(std::string_view bytes);
    void markWritten(const std::string& requestID);
    void reconcileAttempts();
    void disconnect();
    void publish();
    double pollCadence() const;
    void armTimer(double firstDelay);
    void cancelTimer();
    void rescheduleTimer();
    void emit(const std::string& line) const;
    double uptime() const { return options_.uptime(); }
    uint64_t latencyMs(double started) const;
    std::set<std::string> eligible() const;

    // Constant.
    Options options_;
    std::function<void(const Output&)> onChange_;
    std::shared_ptr<SerialQueue> queue_;

    // Queue.
    bool running_ = false;
    std::unique_ptr<PipedChild> process_;
    std::shared_ptr<CodexWebSocketConnection> webSocket_;
    std::shared_ptr<QueueTimer> timer_;
    std::string bytes_;
    std::optional<CodexApprovalUnixWebSocket> unixWebSocket_;
    CodexApprovalState state_;
    std::map<std::string, Pending> pending_;
    uint64_t serial_ = 0;
    bool initialized_ = false;
    bool answersSupported_ = false;
    std::set<std::string> subscribed_;
    CodexAppServerApprovalRegistry registry_;
    std::map<std::string, Attempt> attempts_;
    CodexApprovalFingerprints attemptedFingerprints_;
    std::set<std::string> loaded_;
    std::optional<Output> lastOutput_;
    std::optional<std::string> lastSubscriptionDiagnostic_;
    uint64_t generation_ = 0;
    double nextConnectionAttempt_ = -std::numeric_limits<double>::infinity();
    double retryDelay_ = 1;
    std::set<std::string> tracked_;
    std::set<std::string> active_;
    double nextPollAt_ = -std::numeric_limits<double>::infinity();
    std::optional<double> timerCadence_;
    uint64_t timerSerial_ = 0;
};

}  // namespace vazadar
