#pragma once
// The client of the Codex desktop app's local message bus (`ipc/ipc.sock` under the Codex home):
// it follows the desktop threads the tracker names, keeps the state their owners broadcast,
// publishes an Output when it changes, and sends approval decisions and question answers to the
// client that owns each thread. Every field lives on the source's own serial queue.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopAnswerOutcome.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusFrames.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopQuestionAnswer.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopQuestionAnswerSender.hpp"
#include "VazadarSessions/Sources/Codex/FrameRouteScanner.hpp"

namespace vazadar {

class SerialQueue;
class QueueTimer;
class UnixStreamSocket;

class CodexDesktopBusSource : public std::enable_shared_from_this<CodexDesktopBusSource> {
public:
    using AnswerOutcome = CodexDesktopAnswerOutcome;
    using Message = JSONValue::Object;

    static constexpr const char* incompatibleMessage =
        "Codex desktop approval protocol is incompatible; native controls disabled";
    static constexpr size_t receiveChunk = 65536;
    static constexpr size_t readBudget = 8388608;
    static constexpr uint64_t maxHeldFrame = CodexDesktopBusFrames::maxHeldFrame;
    static constexpr size_t maxOutbound = 524288;
    static constexpr size_t maxAttempted = 4096;
    static constexpr size_t maxSnapshotRequests = 32;
    static constexpr size_t maxPatches = 4096;
    static constexpr size_t maxDepartedOwners = 256;
    static constexpr size_t maxAnsweredQuestions = 128;
    static constexpr double tickInterval = 0.5;
    static constexpr double expiryBlock = 5;

    struct Options {
        std::filesystem::path socket;
        // Without it, start() makes no timer: the source only reacts to direct calls.
        bool automaticallyPoll = true;
        std::function<double()> uptime;
        // Wall-clock time a request is first seen at.
        std::function<Date()> now;
        double snapshotTimeout = 5.0;
        int maxThreads = 96;
        // Reverse-DNS prefix of the queue label.
        std::string labelPrefix = "com.vazadar";

        // The Codex home ($CODEX_HOME when set and non-empty, else ~/.codex) joined with "ipc/ipc.sock".
        static Options makeDefault();
    };

    struct ThreadTarget {
        std::string id;
        std::string hostID;
        std::optional<Date> activityAt;
        bool operator==(const ThreadTarget&) const = default;
    };

    // The id the owning desktop client gave a request.
    struct NativeID {
        std::variant<std::string, int64_t> value;
        static std::optional<NativeID> make(const JSONValue* json);
        // "s:" + text or "n:" + decimal number.
        std::string key() const;
        JSONValue json() const;
        bool operator==(const NativeID&) const = default;
    };

    struct Request {
        std::string identity;
        std::string threadID;
        std::string hostID;
        Date requestedAt;
        std::string toolName;
        std::string summary;
        std::optional<std::string> command;
        std::optional<std::string> reason;
        std::optional<std::string> cwd;
        std::vector<QuestionSpec> questions;
        std::optional<CodexDesktopQuestionAnswer> questionAnswer;
        bool canAnswerQuestion = false;
        std::string questionTurnID;
        std::vector<std::string> allowedDecisions;
        bool canDecide = false;
        std::string method;
        NativeID nativeID;
        std::string fingerprint;
        std::string contentFingerprint;
        bool operator==(const Request&) const = default;
    };

    struct ThreadState {
        std::string hostID;
        std::vector<Request> requests;
        std::optional<std::string> runtimeStatus;
        // The first request, which the tracker reads.
        const Request* request() const { return requests.empty() ? nullptr : &requests.front(); }
        bool operator==(const ThreadState&) const = default;
    };

    struct Output {
        bool connected = false;
        std::map<std::string, ThreadState> states;
        std::set<std::string> coveredIDs;
        std::vector<std::string> answeredQuestionIDs;
        bool operator==(const Output&) const = default;
    };

    using Completion = std::function<void(AnswerOutcome)>;

    static std::shared_ptr<CodexDesktopBusSource> create(Options options, std::function<void(std::string)> onIncompatible,
                                                         std::function<void(const Output&)> onChange);
    ~CodexDesktopBusSource();

    // Any thread: hop onto the queue.
    void start();
    void updateTargets(std::vector<ThreadTarget> targets);

    // On the queue.
    void stop();
    void decide(const std::string& thread, const std::string& identity, const std::string& decision, Completion completion);
    void submitUserInput(const std::string& thread, const std::string& identity, const std::string& digest,
                         const std::vector<std::vector<int>>& selections, Completion completion);
    void tick();

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }
    const Options& options() const { return options_; }

    // Value readers shared by message handling.
    static bool isValidID(std::string_view text);
    static std::optional<int64_t> intValue(const JSONValue* value);
    static std::optional<bool> boolValue(const JSONValue* value);
    static std::optional<std::string> runtimeStatus(const JSONValue* value);
    // True for a question, false for an approval, nothing for none of either.
    static std::optional<bool> pendingIsQuestion(const std::vector<Request>& requests);
    static bool answerRecorded(const Request& request, const JSONValue& conversationState);

private:
    friend struct CodexDesktopBusSourceTestAccess;

    struct Answer {
        std::string threadID;
        std::string owner;
        std::string fingerprint;
        int64_t revision = 0;
        bool acknowledged = false;
        bool removed = false;
        double deadline = 0;
        Completion completion;
    };

    struct AuthoritativeRequests {
        std::string owner;
        int64_t revision = 0;
        std::vector<Request> requests;
    };

    CodexDesktopBusSource(Options options, std::function<void(std::string)> onIncompatible,
                          std::function<void(const Output&)> onChange);

    double uptime() const { return options_.uptime(); }

    // Transport.
    void startOnQueue();
    void connect();
    void readAvailable();
    void cutFrames();
    void handleFrame(std::string_view payload);
    void send(const Message& message);
    void flush();
    void armReader();
    void disconnect();
    void disableIncompatible();
    void publish();

    // Requests sent.
    static std::string newRequestID();
    void applyTargets(const std::vector<ThreadTarget>& targets);
    void setFollowing(const ThreadTarget& target, bool following);
    void follow(const std::string& thread);
    void forget(const std::string& thread, bool invalidate);
    void retryExpired();
    void expire(const std::string& thread);
    void resync(const std::string& thread, bool keepRequests, bool invalidate);
    void settleAnswers();
    void finishUserInput(AnswerOutcome outcome, const std::string& thread, const Completion& completion);
    void failAnswer(const std::string& requestID);

    // Messages received.
    void handleMessage(const JSONValue& message);
    void handleUnreadableFrame(const FrameRouteScanner& route);
    void handleDiscovery(const JSONValue& message);
    void handleResponse(const JSONValue& message);
    void handleInitializeResponse(const JSONValue& message);
    void handleClientStatus(const JSONValue& message);
    void handleFollowingRequested(const JSONValue& message);
    void handleStateChange(const JSONValue& message);
    void applySnapshot(const std::string& thread, const ThreadTarget& target, const std::string& sender, int64_t revision,
                       const JSONValue& change);
    void applyPatches(const std::string& thread, const std::string& sender, int64_t revision, const JSONValue& change);
    void noteAnsweredQuestions(const std::string& thread, const std::string& owner, int64_t revision,
                               const std::vector<Request>& decoded, const JSONValue& conversationState);

    // Requests inside snapshots.
    std::optional<std::vector<Request>> decodeRequests(const JSONValue::Array& requests, const ThreadTarget& target,
                                                       const std::string& owner) const;

    const Options options_;
    const std::function<void(std::string)> onIncompatible_;
    const std::function<void(const Output&)> onChange_;
    const std::shared_ptr<SerialQueue> queue_;

    // Queue only.
    bool running_ = false;
    bool disabled_ = false;
    std::shared_ptr<UnixStreamSocket> socket_;
    std::string outbound_;
    std::optional<double> outboundDeadline_;
    std::optional<double> connectedAt_;
    CodexDesktopBusFrames frames_;
    std::shared_ptr<QueueTimer> timer_;
    std::optional<std::string> clientID_;
    std::optional<std::string> initializeID_;
    std::optional<double> initializeDeadline_;
    std::map<std::string, ThreadTarget> targets_;
    std::map<std::string, ThreadState> states_;
    std::map<std::string, std::string> owners_;
    std::map<std::string, AuthoritativeRequests> authoritative_;
    std::set<std::string> invalidIdentities_;
    std::set<std::string> departedOwners_;
    std::map<std::string, int64_t> revisions_;
    std::map<std::string, double> awaiting_;
    std::map<std::string, double> expired_;
    std::set<std::string> requestedRetry_;
    std::set<std::string> covered_;
    std::set<std::string> attempted_;
    std::map<std::string, Answer> answers_;
    CodexDesktopQuestionAnswerSender questionSender_;
    double nextAttempt_ = -std::numeric_limits<double>::infinity();
    double retryDelay_ = 1.0;
    int64_t attempts_ = 0;
    std::optional<Output> lastOutput_;
    std::vector<std::string> answeredQuestionIDs_;
    std::string connectionGeneration_;
};

}  // namespace vazadar
