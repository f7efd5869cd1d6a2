#include "Vazadar/VazadarApp/FrameLoop/PadStateProjector.hpp"

#include <unordered_set>

namespace vazadar {
namespace {

std::string stringMember(const JSONValue::Object& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return "";
    auto text = it->second.stringValue();
    return text ? std::string(*text) : "";
}

}  // namespace

std::optional<PadStateProjector::ComposerIdentity> PadStateProjector::ComposerIdentity::make(
    const std::optional<JSONValue::Object>& state) {
    if (!state) return std::nullopt;
    ComposerIdentity identity;
    if (auto it = state->find("enabled"); it != state->end()) identity.enabled = it->second.boolValue().value_or(false);
    identity.turn = stringMember(*state, "turn");
    identity.stateHash = stringMember(*state, "stateHash");
    identity.computerID = stringMember(*state, "computerID");
    return identity;
}

std::optional<std::pair<int64_t, double>> PadStateProjector::holdTarget(const PadPlan& plan,
                                                                        std::optional<double> allowHoldStart,
                                                                        std::optional<double> sendHoldStart) {
    const auto& keys = plan.layout.keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto* focus = keys[i].as<KeyContent::Focus>();
        if (!focus) continue;
        if (const auto* allow = focus->part.as<FocusPart::ApproveAllow>();
            allow && !allow->state.feedback && allowHoldStart)
            return std::pair{static_cast<int64_t>(i), *allowHoldStart};
        if (const auto* send = focus->part.as<FocusPart::QuestionSend>();
            send && send->state.mode == QuestionSendMode::send && sendHoldStart)
            return std::pair{static_cast<int64_t>(i), *sendHoldStart};
    }
    return std::nullopt;
}

std::vector<SessionSnapshot> PadStateProjector::shownSessions(const PadPlan& plan) {
    std::vector<SessionSnapshot> shown;
    std::unordered_set<std::string> seen;
    for (const auto& key : plan.layout.keys) {
        const SessionSnapshot* session = nullptr;
        if (const auto* s = key.as<KeyContent::Session>()) session = &s->session;
        else if (const auto* f = key.as<KeyContent::Focus>()) session = &f->session;
        if (session && seen.insert(session->uid()).second) shown.push_back(*session);
    }
    return shown;
}

PadPlan PadStateProjector::identityPlan(const PadPlan& plan) {
    PadPlan copy = plan;
    for (auto& key : copy.layout.keys) {
        auto* focus = std::get_if<KeyContent::Focus>(&key.value);
        if (!focus) continue;
        if (auto* deny = std::get_if<FocusPart::ApproveDeny>(&focus->part.value)) deny->state.holdProgress = 0;
        else if (auto* allow = std::get_if<FocusPart::ApproveAllow>(&focus->part.value)) allow->state.holdProgress = 0;
        else if (auto* send = std::get_if<FocusPart::QuestionSend>(&focus->part.value)) send->state.holdProgress = 0;
    }
    return copy;
}

}  // namespace vazadar
