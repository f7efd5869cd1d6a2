#pragma once
// The permission requests and questions a hook server keeps open: parsed off the server
// queue, admitted, held until a deadline, answered exactly once. Every call but the
// constructor runs on the server queue.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/HookServer/HookServerOptions.hpp"

namespace vazadar {

class HTTPConnection;
class QueueTimer;
class SerialQueue;

class HeldRequestStore : public std::enable_shared_from_this<HeldRequestStore> {
public:
    using Reply = std::function<void(HTTPResponse)>;

    static constexpr size_t maxHeldRequests = 16;
    static constexpr size_t maxHeldQuestions = 8;
    static constexpr int maxRequestsInParse = 16;
    static constexpr int maxQuestionsInParse = 8;
    static constexpr size_t maxKeptBodyBytes = 524288;
    static constexpr double maxExtendedHold = 600.0;
    static constexpr double keypadApprovalWindow = 120.0;
    static constexpr double keypadQuestionWindow = 600.0;

    // `queue` is the server queue; bodies are parsed on `parseQueue`.
    HeldRequestStore(std::shared_ptr<const HookServerOptions> options, std::shared_ptr<SerialQueue> queue,
                     std::shared_ptr<SerialQueue> parseQueue);

    // Parses the body off the queue, then holds it or answers "no decision" at once.
    void beginHold(const AgentKind& agent, ParsedHookBody body, bool question, const std::shared_ptr<HTTPConnection>& connection,
                   Reply reply);
    // Answers the held request with `response`, or drops it without an answer.
    void respond(const std::string& requestID, std::optional<HTTPResponse> response);
    // Drops, unanswered, every request held on `connection` or on a connection already gone.
    void releaseConnection(const std::shared_ptr<HTTPConnection>& connection);
    // Drops every held request unanswered.
    void releaseAll();
    void extendHold(const std::string& requestID, Date until);

    // `fromPhone`: fresh until the hold's deadline; otherwise within the keypad's window.
    ApprovalDecisionOutcome decide(const std::string& requestID, bool allow, bool fromPhone);
    QuestionAnswerOutcome answer(const std::string& requestID, const std::string& digest,
                                 const std::vector<std::vector<int>>& answers, bool fromPhone);

    // Oldest first.
    std::vector<HeldApproval> heldApprovals() const;

private:
    struct ParsedHold;
    struct PendingApproval {
        HeldApproval info;
        Date deadline;
        std::shared_ptr<QueueTimer> timer;
        std::weak_ptr<HTTPConnection> connection;
        Reply reply;
        ParsedHookBody body;  // kept within the byte limits; empty otherwise
    };

    void admit(std::shared_ptr<ParsedHold> parsed);
    void registerHold(std::shared_ptr<ParsedHold> parsed, const std::shared_ptr<HTTPConnection>& connection);
    void supersedeHeldFor(const std::string& sessionUID, bool question);
    std::shared_ptr<QueueTimer> timeOutAfter(double seconds, const std::string& requestID);

    std::shared_ptr<const HookServerOptions> options_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<SerialQueue> parseQueue_;
    std::map<std::string, PendingApproval> pending_;
    std::vector<std::string> order_;
    int requestsInParse_ = 0;
    int questionsInParse_ = 0;
    uint64_t nonce_ = 0;
    std::string generation_;
};

}  // namespace vazadar
