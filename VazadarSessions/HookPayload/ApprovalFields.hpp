#pragma once
// The facts a held request needs from the hook JSON an agent posted, and the checks of
// answers against held questions. Pure functions.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"

namespace vazadar {

struct ApprovalFields {
    std::string sessionID;
    std::optional<std::string> agentID;
    std::optional<std::string> toolUseID;
    std::string toolName;
    std::string command;
    std::optional<std::string> turnID;
    std::optional<std::string> requestText;
    bool shortenedBySource = false;

    // Nothing when the body is not a JSON object with a non-empty "session_id".
    static std::optional<ApprovalFields> fromBody(std::string_view body);
    static std::optional<ApprovalFields> fromBody(const ParsedHookBody& body);
    static std::optional<ApprovalFields> fromObject(const JSON& object);

    bool operator==(const ApprovalFields&) const = default;
};

// A held AskUserQuestion question: its questions and their digest.
struct HeldQuestion {
    std::vector<QuestionSpec> questions;
    std::string digest;

    bool operator==(const HeldQuestion&) const = default;
};

// SHA-256 (64 lower-case hex digits) of the compact, key-sorted JSON of an object.
std::string inputDigest(const JSON& object);
// The digest of the body's "tool_input" (else "toolInput") object.
std::optional<std::string> hookInputDigest(std::string_view body);
std::optional<std::string> hookInputDigest(const ParsedHookBody& body);
std::optional<HeldQuestion> heldQuestion(std::string_view body);
std::optional<HeldQuestion> heldQuestion(const ParsedHookBody& body);
// One answer per question: at least one index, several only for multi-select, no
// repeats, every index within the options.
bool answersMatchQuestions(const std::vector<std::vector<int>>& answers, const std::vector<QuestionSpec>& questions);

}  // namespace vazadar
