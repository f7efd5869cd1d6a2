#pragma once
// Which app-server requests still wait for a human, thread by thread, and whether each thread
// waits for an approval or for user input. A pure value fed one message at a time on the
// approval source's queue; refusals are silent. Replay fences keep finished requests and turns
// from coming back; threads and requests are capped.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalReplayFence.hpp"

namespace vazadar {

struct CodexApprovalState {
    enum class Wait { approval, userInput };
    enum class Kind { command, file, permissions, question };

    struct Thread {
        std::optional<std::string> turnID;
        std::optional<Wait> wait;

        bool operator==(const Thread&) const = default;
    };

    struct Request {
        std::string requestID;
        std::string wireID;
        bool numericID = false;
        std::string threadID;
        std::string turnID;
        std::string itemID;
        Kind kind = Kind::command;
        std::string toolName;
        std::string summary;
        Date receivedAt;
        std::optional<std::string> denyDecision;
        bool canDecide = false;

        bool operator==(const Request&) const = default;
    };

    struct RequestIdentity {
        std::string identity;  // "s:<text>" or "n:<number>"
        std::string wireID;
        bool numeric = false;
    };

    static constexpr size_t maxThreads = 128;
    static constexpr size_t maxRequests = 128;
    static constexpr size_t maxMessageBytes = 1048576;
    static constexpr size_t maxIDBytes = 256;
    static constexpr size_t summaryLength = 240;

    std::map<std::string, Thread> threads;
    std::map<std::string, Request> requests;
    CodexApprovalReplayFence retired;
    CodexApprovalReplayFence endedTurns;

    // One message as received; over 1 MiB, not JSON or not an object is ignored.
    void apply(std::string_view bytes, Date now);
    // The same for a message already decoded from `byteCount` bytes.
    void apply(const JSONValue& message, size_t byteCount, Date now);
    // A thread object of a read or resume answer: its status applied as a status change.
    void applyThread(const JSONValue& thread);
    // Withdraws every pending request of the thread.
    void retireRequests(const std::string& threadID);

    static bool isValidID(std::string_view id) { return !id.empty() && id.size() <= maxIDBytes; }
    static std::optional<RequestIdentity> parseRequestID(const JSONValue* id);
    // Keys of a turn and of a request: each part length-prefixed, so ids holding ":" never collide.
    static std::string turnKey(std::string_view threadID, std::string_view turnID);
    static std::string requestKey(std::string_view threadID, std::string_view identity);

    bool operator==(const CodexApprovalState&) const = default;

private:
    void applyStatus(const std::string& threadID, const JSONValue::Object& status);
    void turnStarted(const std::string& threadID, const JSONValue::Object& params);
    void turnCompleted(const std::string& threadID, const JSONValue::Object& params);
    void serverRequest(const std::string& method, const std::string& threadID, const JSONValue& message,
                       const JSONValue::Object& params, Date now);
    void resolved(const std::string& threadID, const JSONValue::Object& params);
    // Adds the thread unless the cap is reached; false when it is absent afterwards.
    bool admitThread(const std::string& threadID);
};

std::string_view toString(CodexApprovalState::Wait wait);
std::string_view toString(CodexApprovalState::Kind kind);
std::optional<CodexApprovalState::Wait> codexApprovalWaitFromString(std::string_view text);
std::optional<CodexApprovalState::Kind> codexApprovalKindFromString(std::string_view text);

}  // namespace vazadar
