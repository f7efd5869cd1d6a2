#include "VazadarSessions/Tracker/AwayApprovalLifecycleEvent.hpp"

#include "VazadarSessions/HookServer/HeldApproval.hpp"

namespace vazadar {

AwayHeldApprovalEvent AwayHeldApprovalEvent::fromHeld(const HeldApproval& held) {
    AwayHeldApprovalEvent event;
    event.requestID = held.requestID;
    event.sessionUID = held.sessionUID;
    event.agent = held.agent;
    event.toolName = held.toolName;
    event.commandSummary = held.commandSummary;
    event.requestText = held.requestText.value_or(held.commandSummary);
    event.receivedAt = held.receivedAt;
    event.isQuestion = held.kind.isQuestion;
    if (held.kind.isQuestion) {
        event.inputDigest = held.kind.digest;
        event.questions = held.kind.questions;
    } else {
        event.inputDigest = held.inputDigest;
    }
    return event;
}

}  // namespace vazadar
