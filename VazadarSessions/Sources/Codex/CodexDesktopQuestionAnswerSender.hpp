#pragma once
// Answers to Codex desktop user-input requests: the authority under which each followed thread
// may be answered, one attempt per answer sent, and exactly one outcome per attempt from the
// owner's response and the thread's later snapshots. Lives on the bus source's queue.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopAnswerOutcome.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopQuestionAnswer.hpp"

namespace vazadar {

class CodexDesktopQuestionAnswerSender final {
public:
    using Completion = std::function<void(CodexDesktopAnswerOutcome)>;

    static constexpr size_t maxAttempted = 4096;
    static constexpr size_t maxRequests = 32;

    // One answerable question request of a thread snapshot.
    struct Pending {
        std::string identity;
        std::string threadID;
        CodexDesktopQuestionAnswer question;
        JSONValue nativeID;
        std::string fingerprint;
        std::string nativeKey;

        static std::optional<Pending> make(const JSONValue& record, const std::string& identity,
                                           const std::optional<CodexDesktopQuestionAnswer>& answer);
    };

    struct Authority {
        std::string owner;
        std::string hostID;
        int64_t revision = 0;
        std::vector<Pending> requests;
    };

    struct Attempt {
        std::string threadID;
        std::string owner;
        int64_t revision = 0;
        std::string fingerprint;
        std::string digest;
        std::string nativeKey;
        double deadline = 0;
        bool acknowledged = false;
        bool removed = false;
        Completion completion;
    };

    // "s:" + text, or "n:" + the integral number within 2^53 - 1.
    static std::optional<std::string> nativeKey(const JSONValue* id);
    // {"answers": {id: {"answers": [label]}}} for exactly one index per question.
    static std::optional<JSONValue> answersPayload(const std::vector<std::vector<int>>& selections,
                                                   const std::vector<CodexDesktopQuestionAnswer::Question>& questions);

    void connected(const std::string& clientID);
    void reset();
    void updateAuthority(const std::string& threadID, const std::string& owner, const std::string& hostID,
                         int64_t revision, std::vector<Pending> requests, double now,
                         const std::optional<std::vector<JSONValue>>& nativeIDs);
    void forgetThread(const std::string& threadID);
    void dropAuthority(const std::string& threadID) { authorities_.erase(threadID); }
    bool canSubmit(const std::string& threadID, const std::string& identity, const std::string& digest) const;
    bool handleResponse(const std::string& requestID, bool success, double now);
    void expire(double now);
    void settle(double now);

    // Records a sent answer (the submission's own checks come first).
    void record(const std::string& requestID, Attempt attempt);
    void noteAttempted(const std::string& fingerprint) { attempted_.insert(fingerprint); }

    const std::optional<std::string>& clientID() const { return clientID_; }
    const Authority* authority(const std::string& threadID) const;
    const std::map<std::string, Attempt>& attempts() const { return attempts_; }
    size_t attemptedCount() const { return attempted_.size(); }

private:
    // Takes the attempt out, then calls its completion.
    void end(const std::string& requestID, CodexDesktopAnswerOutcome outcome);

    std::optional<std::string> clientID_;
    std::map<std::string, Authority> authorities_;
    std::set<std::string> attempted_;
    std::map<std::string, Attempt> attempts_;
};

}  // namespace vazadar
