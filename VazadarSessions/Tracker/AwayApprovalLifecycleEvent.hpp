#pragma once
// What the Away engine hears about held requests: held, released, or the session ended.
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"

namespace vazadar {

struct HeldApproval;

struct AwayHeldApprovalEvent {
    std::string requestID;
    std::string sessionUID;
    AgentKind agent;
    std::string toolName;
    std::string commandSummary;
    std::string requestText;
    std::optional<std::string> inputDigest;
    Date receivedAt;
    bool isQuestion = false;
    std::vector<QuestionSpec> questions;

    bool operator==(const AwayHeldApprovalEvent&) const = default;

    // The event for a request the hook server holds.
    static AwayHeldApprovalEvent fromHeld(const HeldApproval& held);
};

struct AwayApprovalLifecycleEvent {
    enum class Case { held, released, sessionEnded };

    Case kind = Case::held;
    AwayHeldApprovalEvent approval;  // held
    std::string requestID;           // released
    std::string sessionUID;          // released, sessionEnded

    static AwayApprovalLifecycleEvent held(AwayHeldApprovalEvent event) {
        std::string uid = event.sessionUID;
        return AwayApprovalLifecycleEvent{Case::held, std::move(event), {}, std::move(uid)};
    }
    static AwayApprovalLifecycleEvent released(std::string requestID, std::string sessionUID) {
        return AwayApprovalLifecycleEvent{Case::released, {}, std::move(requestID), std::move(sessionUID)};
    }
    static AwayApprovalLifecycleEvent sessionEnded(std::string sessionUID) {
        return AwayApprovalLifecycleEvent{Case::sessionEnded, {}, {}, std::move(sessionUID)};
    }

    bool operator==(const AwayApprovalLifecycleEvent&) const = default;
};

}  // namespace vazadar
