#include "VazadarSessions/Records/SessionPresentation.hpp"

#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

constexpr double hookSilence = 3;
constexpr std::string_view titleFallback = "Session ";
constexpr size_t idPrefixLength = 6;

// The last component of a path, or nothing for the root or an empty path.
std::optional<std::string> lastFolder(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.empty() || path == "/") return std::nullopt;
    auto slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty()) return std::nullopt;
    return std::string(last);
}

}  // namespace

std::optional<SessionQualifier> SessionPresentation::qualifier(Date now, bool hooksExpected) const {
    const SessionRecord& r = record_;
    if (r.remoteDisconnected) return SessionQualifier::hostDisconnected;
    if (r.key.host != "local") {
        if (r.key.agent.rawValue == "claude-code") return std::nullopt;
        return SessionQualifier::finalTextOnly;
    }
    if (hooksExpected && r.registryStatus == "busy" && r.registryStatusAt &&
        now.timeIntervalSince(*r.registryStatusAt) >= hookSilence) {
        if (r.lastHookAt) {
            if (*r.lastHookAt < r.registryStatusAt->addingTimeInterval(-hookSilence)) return SessionQualifier::hooksNotReceived;
        } else if (!r.receivesHooks) {
            return SessionQualifier::hooksNotReceived;
        }
    }
    return std::nullopt;
}

std::optional<std::string> SessionPresentation::subagentCountText() const {
    return agentCountText(runningSubagentCount());
}

int SessionPresentation::runningSubagentCount() const {
    int count = 0;
    for (const auto& [id, info] : record_.subagents)
        if (!info.doneAt) ++count;
    return count;
}

std::optional<std::string> SessionPresentation::agentCountText(int n) {
    if (n == 0) return std::nullopt;
    if (n == 1) return std::string("1 agent");
    return std::to_string(n) + " agents";
}

std::string SessionPresentation::displayTitle() const {
    const SessionRecord& r = record_;
    for (const auto* field : {&r.registryName, &r.desktopTitle, &r.customTitle, &r.hookTitle, &r.aiTitle}) {
        if (!*field) continue;
        std::string_view trimmed = unicode::trimWhitespaceAndNewlines(**field);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    if (r.cwd)
        if (auto folder = lastFolder(*r.cwd)) return *folder;
    return std::string(titleFallback) + std::string(unicode::prefixGraphemes(r.key.id, idPrefixLength));
}

}  // namespace vazadar
