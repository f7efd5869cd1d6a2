#include <gtest/gtest.h>

#include "VazadarSessions/Tracker/HeldRequestMirror.hpp"

using namespace vazadar;

namespace {

HeldApproval heldRequest(const std::string& id, const std::string& uid, bool question = false) {
    HeldApproval held;
    held.requestID = id;
    held.sessionUID = uid;
    held.agent = AgentKind::claudeCode;
    held.toolName = question ? "AskUserQuestion" : "Bash";
    if (question) held.kind = HeldApproval::Kind::question({}, "digest");
    return held;
}

std::map<std::string, HeldApproval> byUID(std::initializer_list<HeldApproval> list) {
    std::map<std::string, HeldApproval> out;
    for (const auto& held : list) out.emplace(held.sessionUID, held);
    return out;
}

}  // namespace

TEST(HeldRequestMirror, AgreesOnlyWhenTheCopiesMatch) {
    const HeldApproval a = heldRequest("a#1", "a"), b = heldRequest("b#1", "b"), q = heldRequest("a#q1", "a", true);
    HeldApproval changed = a;
    changed.commandSummary = "other";
    struct Case {
        const char* name;
        std::vector<HeldApproval> server;
        std::unordered_set<std::string> releasing;
        std::map<std::string, HeldApproval> approvals, questions;
        std::optional<std::string> divergence;
    };
    const std::vector<Case> cases = {
        {"both empty", {}, {}, {}, {}, std::nullopt},
        {"same requests and question", {b, q, a}, {}, byUID({a, b}), byUID({q}), std::nullopt},
        {"released here, not yet reported", {a, b}, {"b#1"}, byUID({a}), {}, std::nullopt},
        {"tracker lacks one", {a, b}, {}, byUID({a}), {}, "the server holds request b#1 the tracker lacks"},
        {"tracker keeps one", {a}, {}, byUID({a, b}), {}, "the tracker keeps request b#1 the server let go"},
        {"question kept as a request", {q}, {}, {{"a", q}}, {}, "the tracker keeps request a#q1 the server let go"},
        {"other fields differ", {a}, {}, byUID({changed}), {}, "the tracker's request a#1 differs from the server's a#1"},
        {"older request of the session", {heldRequest("a#2", "a")}, {}, byUID({a}), {},
         "the tracker's request a#1 differs from the server's a#2"},
        {"two of one session", {a, heldRequest("a#2", "a")}, {}, byUID({a}), {}, "the server holds two requests of a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heldRequestMirrorDivergence(c.server, c.releasing, c.approvals, c.questions), c.divergence) << c.name;
}
