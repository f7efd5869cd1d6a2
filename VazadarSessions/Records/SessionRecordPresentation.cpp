// Staleness, qualifier and display title of a record.
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {
constexpr double hookSilence = 3;
constexpr std::string_view titleFallback = "Session ";
constexpr size_t idPrefixLength = 6;
}  // namespace

bool SessionRecord::isStale(Date now, const SessionTimings& timings) const {
    if (inRegistry || inReconciler) return false;
    double silence = now.timeIntervalSince(lastEventAt);
    if (silence > timings.staleIdleAfter) return true;
    bool busy = turnOpen || !openTools.empty() || permission || question || compactingSince;
    if (!busy) {
        for (const auto& [id, info] : subagents)
            if (!info.openTools.empty()) {
                busy = true;
                break;
            }
    }
    return busy && silence > timings.staleBusyAfter;
}

std::optional<SessionQualifier> SessionRecord::qualifier(Date now, bool hooksExpected) const {
    if (remoteDisconnected) return SessionQualifier::hostDisconnected;
    if (key.host != "local") {
        if (key.agent.rawValue == "claude-code") return std::nullopt;
        return SessionQualifier::finalTextOnly;
    }
    if (hooksExpected && registryStatus == "busy" && registryStatusAt &&
        now.timeIntervalSince(*registryStatusAt) >= hookSilence) {
        if (lastHookAt) {
            if (*lastHookAt < registryStatusAt->addingTimeInterval(-hookSilence)) return SessionQualifier::hooksNotReceived;
        } else if (!receivesHooks) {
            return SessionQualifier::hooksNotReceived;
        }
    }
    return std::nullopt;
}

bool SessionRecord::registryBusySinceStop() const {
    if (registryStatus != "busy") return false;
    if (!lastStopAt) return true;
    return registryStatusAt.value_or(Date::distantPast()) > *lastStopAt;
}

int SessionRecord::runningSubagentCount() const {
    int count = 0;
    for (const auto& [id, info] : subagents)
        if (!info.doneAt) ++count;
    return count;
}

std::optional<std::string> SessionRecord::subagentCountText() const {
    int n = runningSubagentCount();
    if (n == 0) return std::nullopt;
    if (n == 1) return std::string("1 agent");
    return std::to_string(n) + " agents";
}

std::string SessionRecord::displayTitle() const {
    for (const auto* field : {&registryName, &desktopTitle, &customTitle, &hookTitle, &aiTitle}) {
        if (!*field) continue;
        std::string_view trimmed = unicode::trimWhitespaceAndNewlines(**field);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    if (cwd) {
        std::string_view path = *cwd;
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        if (!path.empty() && path != "/") {
            auto slash = path.rfind('/');
            std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
            if (!last.empty()) return std::string(last);
        }
    }
    return std::string(titleFallback) + std::string(unicode::prefixGraphemes(key.id, idPrefixLength));
}

}  // namespace vazadar
