#pragma once
// A permission request or question the hook server keeps open, and what it reports about
// it to the tracker.
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"

namespace vazadar {

struct HeldApproval {
    // What is held: a permission request (no questions) or an AskUserQuestion question.
    struct Kind {
        bool isQuestion = false;
        std::vector<QuestionSpec> questions;  // question
        std::string digest;                   // question

        static Kind approval() { return Kind{}; }
        static Kind question(std::vector<QuestionSpec> questions, std::string digest) {
            return Kind{true, std::move(questions), std::move(digest)};
        }
        bool operator==(const Kind&) const = default;
    };

    std::string requestID;
    std::string sessionUID;
    AgentKind agent;
    std::optional<std::string> agentID;
    std::string toolName;
    std::string commandSummary;
    Date receivedAt;
    std::optional<std::string> toolUseID;
    std::optional<std::string> turnID;
    std::optional<std::string> requestText;
    bool shortenedBySource = false;
    std::optional<std::string> inputDigest;
    Kind kind;

    bool operator==(const HeldApproval&) const = default;
};

inline void hashInto(Hasher& h, const HeldApproval::Kind& k) { h.combineAll(k.isQuestion, k.questions, k.digest); }
inline void hashInto(Hasher& h, const HeldApproval& v) {
    h.combineAll(v.requestID, v.sessionUID, v.agent, v.agentID, v.toolName, v.commandSummary, v.receivedAt, v.toolUseID,
                 v.turnID, v.requestText, v.shortenedBySource, v.inputDigest, v.kind);
}

// Held and released events of held requests.
struct ApprovalServerEvent {
    enum class Case { held, released };

    Case kind = Case::held;
    HeldApproval approval;   // held
    std::string requestID;   // released
    std::string sessionUID;  // released

    static ApprovalServerEvent held(HeldApproval approval) { return ApprovalServerEvent{Case::held, std::move(approval), {}, {}}; }
    static ApprovalServerEvent released(std::string requestID, std::string sessionUID) {
        return ApprovalServerEvent{Case::released, {}, std::move(requestID), std::move(sessionUID)};
    }

    bool operator==(const ApprovalServerEvent&) const = default;
};

inline void hashInto(Hasher& h, const ApprovalServerEvent& v) { h.combineAll(v.kind, v.approval, v.requestID, v.sessionUID); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HeldApproval);
VAZADAR_STD_HASH(vazadar::ApprovalServerEvent);
