#include "Vazadar/VazadarApp/KeyActions/ApprovalAvailability.hpp"

namespace vazadar {

namespace {
bool supports(const ApprovalAvailability::Facts& facts, bool allow) {
    return facts.focused && facts.focused->pendingApproval && facts.focused->pendingApproval->supportsDecision(allow);
}
}  // namespace

bool ApprovalAvailability::demoApprovalGateOpen(const Facts& facts) {
    return facts.demoPlaying && facts.demoApprovalGate && facts.focused && facts.focused->canAnswerApproval() &&
           facts.focused->pendingApproval;
}

bool ApprovalAvailability::canAnswerFocusedApproval(const Facts& facts, bool ignoringDisplayAway) {
    if (facts.demoPlaying) return demoApprovalGateOpen(facts);
    if (!ignoringDisplayAway && facts.displayAway) return false;
    const auto& session = facts.focused;
    if (!session || !session->canAnswerApproval() || !session->pendingApproval) return false;
    if (session->agent.rawValue != "codex") return true;
    const auto& approval = *session->pendingApproval;
    if (approval.appServerTarget) return facts.canDecideNative && facts.canDecideNative(approval);
    const auto& desktop = approval.desktopTarget;
    return desktop && desktop->hostID == "local" && desktop->threadID == session->id;
}

bool ApprovalAvailability::canDecide(const Facts& facts, bool allow) {
    return canAnswerFocusedApproval(facts, false) && supports(facts, allow);
}

bool ApprovalAvailability::phoneInputAllowed(const Facts& facts) {
    return facts.phonePadEnabled && (!facts.displayAway || facts.activePhoneIsAway) && !facts.keypadKeysHeld;
}

bool ApprovalAvailability::canDecideFromPhone(const Facts& facts, bool allow) {
    if (facts.demoPlaying) {
        if (!demoApprovalGateOpen(facts)) return false;
    } else if (!phoneInputAllowed(facts) || !canAnswerFocusedApproval(facts, true)) {
        return false;
    }
    return supports(facts, allow);
}

std::optional<std::string> ApprovalAvailability::allowRefusalReason(const Facts& facts) {
    if (facts.demoPlaying || !facts.focused) return std::nullopt;
    const auto& session = *facts.focused;
    if (session.activity != SessionActivity::waitingPermission && !session.pendingApproval) return std::nullopt;
    if (facts.displayAway) return "display away";
    if (!session.canAnswerApproval()) return "no approval route";
    if (!session.pendingApproval) return "no actionable request yet";
    if (session.pendingApproval->supportsDecision(true)) return "approval authority missing";
    return "request cannot be allowed";
}

}  // namespace vazadar
