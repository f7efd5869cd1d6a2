#pragma once
// The session source of the Antigravity desktop app: polls the conversation summaries twice a
// second, folds in the report-only hook events, publishes one session per conversation, holds
// the conversations' pending questions and delivers their answers, and streams the assistant's
// latest text from the app's language server. All state lives on `queue()`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityResponse.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityStore.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityTransports.hpp"

namespace vazadar {

class QueueTimer;
class SerialQueue;

class AntigravitySource : public std::enable_shared_from_this<AntigravitySource> {
public:
    struct Options {
        std::filesystem::path root;
        double pollInterval = 0.5;
        double recencyWindow = 43200;
        int64_t maxSessions = 8;
        // Seams to the language server, the clock and the app; called on the queue only.
        std::function<std::optional<AntigravityQuestionTransport>()> questionTransport = [] { return std::nullopt; };
        std::function<std::optional<AntigravityTextTransport>()> textTransport = [] { return std::nullopt; };
        std::function<void()> stopTransport = [] {};
        std::function<Date()> now = [] { return Date::now(); };
        std::function<bool()> isRunning = [] { return false; };
        std::string labelPrefix = "com.vazadar";

        explicit Options(std::filesystem::path folder = {}) : root(std::move(folder)) {}
        // ~/.gemini/antigravity, the shared language-server endpoint and the app lookup.
        static Options makeDefault();
    };

    struct Output {
        std::vector<SessionSnapshot> sessions;
        bool operator==(const Output&) const = default;
    };

    struct TextState {
        AntigravityResponse value;
        int64_t inputStep = 0;
        Date changedAt;
    };

    struct TextRevision {
        int64_t steps = 0;
        int64_t input = 0;
        Date updatedAt;
        bool operator==(const TextRevision&) const = default;
    };

    static constexpr double idleBlobRefreshInterval = 10;
    static constexpr double doneDecay = 180;
    static constexpr double hookWindow = 30;
    static constexpr double streamingWindow = 1.5;
    static constexpr double questionMaxAge = 600;
    static constexpr size_t maxAttempts = 4096;
    static constexpr size_t maxTextReads = 4;

    static std::shared_ptr<AntigravitySource> create(Options options, std::function<void(const Output&)> onChange);
    ~AntigravitySource();

    SerialQueue& queue() const { return *queue_; }
    void start();
    // Runs on the caller's thread when that is the queue, else waits for the queue.
    void stop();
    void setAnswersEnabled(bool enabled);
    void receiveHookEvent(HookEvent event);
    void acknowledge(std::string sessionID);
    // The completion runs once: on the queue for a refusal, on the transport's thread after a send.
    void answer(std::string requestID, std::vector<std::vector<int>> answers, std::string digest,
                std::function<void(QuestionAnswerOutcome)> completion);

private:
    struct TextRead {
        uint64_t generation = 0;
        std::string owner;
        AntigravityTextTransport transport;
        AntigravityConversation row;
        TextRevision revision;
        int64_t inputStep = 0;
        int64_t startStep = 0;
    };

    AntigravitySource(Options options, std::function<void(const Output&)> onChange);
    static AntigravityStore makeStore(const std::filesystem::path& root);

    void startOnQueue();
    void stopOnQueue();
    void poll();
    void publish(bool storeReadable);
    void applyHookEvent(const HookEvent& event);
    void acknowledgeOnQueue(const std::string& sessionID);

    // Questions and text.
    std::optional<PendingQuestionInfo> pendingQuestion(const AntigravityConversation& c, bool live,
                                                       const std::optional<AntigravityQuestionTransport>& transport,
                                                       Date now) const;
    void answerOnQueue(const std::string& requestID, const std::vector<std::vector<int>>& answers,
                       const std::string& digest, std::function<void(QuestionAnswerOutcome)> completion);
    void pruneText();
    void scheduleTextReads(Date now);
    std::optional<double> textInterval(const AntigravityConversation& c) const;
    bool needsTextRead(const AntigravityConversation& c, Date now) const;
    void handleTextReply(const std::optional<std::string>& reply, const TextRead& request);

    // Constant after construction.
    Options options_;
    std::function<void(const Output&)> onChange_;
    std::shared_ptr<SerialQueue> queue_;

    // Queue only.
    bool running_ = false;
    std::shared_ptr<QueueTimer> timer_;
    AntigravityStore store_;
    std::map<std::string, AntigravityConversation> rows_;
    std::map<std::string, SessionRecord> hooks_;
    std::map<std::string, Date> doneAt_;
    std::map<std::string, Date> acknowledged_;
    std::optional<Output> previous_;
    std::map<std::string, std::pair<SessionActivity, Date>> activitySince_;
    bool answersEnabled_ = false;
    std::map<std::string, Date> questionSeen_;
    std::set<std::string> attempted_;
    std::map<std::string, Date> firstObserved_;
    std::map<std::string, TextState> text_;
    std::map<std::string, Date> textReads_;
    std::map<std::string, TextRevision> textRevisions_;
    std::set<std::string> textInFlight_;
    std::optional<std::string> textOwner_;
    std::map<std::string, int64_t> textTurnFloors_;
    uint64_t generation_ = 0;

    friend struct AntigravitySourceTestAccess;
};

}  // namespace vazadar
