#include "VazadarSessions/Tracker/HeldRequestMirror.hpp"

namespace vazadar {

namespace {

std::optional<std::string> compare(const char* what, const std::map<std::string, HeldApproval>& expected,
                                   const std::map<std::string, HeldApproval>& actual) {
    for (const auto& [uid, held] : expected) {
        auto found = actual.find(uid);
        if (found == actual.end()) return std::string("the server holds ") + what + " " + held.requestID + " the tracker lacks";
        if (!(found->second == held))
            return std::string("the tracker's ") + what + " " + found->second.requestID + " differs from the server's " +
                   held.requestID;
    }
    for (const auto& [uid, held] : actual)
        if (!expected.contains(uid)) return std::string("the tracker keeps ") + what + " " + held.requestID + " the server let go";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> heldRequestMirrorDivergence(const std::vector<HeldApproval>& serverHeld,
                                                       const std::unordered_set<std::string>& releasing,
                                                       const std::map<std::string, HeldApproval>& approvals,
                                                       const std::map<std::string, HeldApproval>& questionHolds) {
    std::map<std::string, HeldApproval> expectedApprovals, expectedQuestions;
    for (const auto& held : serverHeld) {
        if (releasing.contains(held.requestID)) continue;
        auto& expected = held.kind.isQuestion ? expectedQuestions : expectedApprovals;
        if (!expected.emplace(held.sessionUID, held).second)
            return "the server holds two " + std::string(held.kind.isQuestion ? "questions" : "requests") + " of " +
                   held.sessionUID;
    }
    if (auto difference = compare("request", expectedApprovals, approvals)) return difference;
    return compare("question", expectedQuestions, questionHolds);
}

}  // namespace vazadar
