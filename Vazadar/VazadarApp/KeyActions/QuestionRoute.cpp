#include "Vazadar/VazadarApp/KeyActions/QuestionRoute.hpp"

#include <string_view>

namespace vazadar {

namespace {
bool localWithPrefix(const SessionSnapshot& session, std::string_view prefix) {
    if (!session.isLocal() || !session.pendingQuestion || !session.pendingQuestion->requestID) return false;
    return session.pendingQuestion->requestID->starts_with(prefix);
}
}  // namespace

bool QuestionRoute::holds(const SessionSnapshot& session) {
    const auto& kind = session.agent.rawValue;
    if (kind == "claude-code" || kind.find('.') != std::string::npos) return true;
    if (kind == "codex") return localWithPrefix(session, "codex-desktop:");
    if (kind == "antigravity") return localWithPrefix(session, "antigravity:");
    if (kind == "kimi-code") return localWithPrefix(session, "kimi:");
    return false;
}

bool QuestionRoute::answersAsynchronously(const SessionSnapshot& session) {
    const auto& kind = session.agent.rawValue;
    return kind == "codex" || kind == "antigravity" || kind == "kimi-code";
}

}  // namespace vazadar
