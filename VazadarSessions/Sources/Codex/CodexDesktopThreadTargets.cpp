#include "VazadarSessions/Sources/Codex/CodexDesktopThreadTargets.hpp"

#include <algorithm>

namespace vazadar {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isDesktopThread(const CodexThreadState& thread) {
    const CodexThreadKind* kind = thread.meta ? &thread.meta->kind : thread.dbKind ? &*thread.dbKind : nullptr;
    if (!kind || !kind->user()) return false;
    std::optional<std::string> originator =
        thread.meta && thread.meta->originator ? thread.meta->originator : thread.dbOriginator;
    return originator == std::optional<std::string>("Codex Desktop");
}

}  // namespace

std::string remoteDesktopHostID(std::string_view alias) {
    static const char digits[] = "0123456789ABCDEF";
    std::string id = "remote-ssh-discovered:";
    for (unsigned char c : alias) {
        if (isUnreserved(c)) {
            id.push_back(static_cast<char>(c));
        } else {
            id.push_back('%');
            id.push_back(digits[c >> 4]);
            id.push_back(digits[c & 0x0f]);
        }
    }
    return id;
}

std::string desktopHostID(std::string_view host) {
    return host == "local" ? std::string("local") : remoteDesktopHostID(host);
}

std::vector<CodexDesktopBusSource::ThreadTarget> desktopThreadTargets(
    const std::vector<CodexThreadState>& local, const std::vector<std::pair<std::string, CodexThreadState>>& remote,
    const std::set<std::string>& pendingIDs, Date now, double window) {
    struct Candidate {
        std::string hostID;
        const CodexThreadState* thread;
    };
    std::vector<Candidate> candidates;
    for (const auto& thread : local) candidates.push_back({"local", &thread});
    for (const auto& [alias, thread] : remote) candidates.push_back({remoteDesktopHostID(alias), &thread});
    std::vector<Candidate> kept;
    std::map<std::string, int> counts;
    for (const auto& c : candidates) {
        if (!isDesktopThread(*c.thread)) continue;
        bool recent = c.thread->recency() != Date::distantPast() && now.timeIntervalSince(c.thread->recency()) <= window;
        if (!pendingIDs.contains(c.thread->id) && !c.thread->isWorking() && !recent) continue;
        kept.push_back(c);
        ++counts[c.thread->id];
    }
    std::erase_if(kept, [&](const Candidate& c) { return counts[c.thread->id] > 1; });
    std::stable_sort(kept.begin(), kept.end(), [&](const Candidate& a, const Candidate& b) {
        bool pendingA = pendingIDs.contains(a.thread->id), pendingB = pendingIDs.contains(b.thread->id);
        if (pendingA != pendingB) return pendingA;
        return a.thread->recency() > b.thread->recency();
    });
    if (kept.size() > maxDesktopTargets) kept.resize(maxDesktopTargets);
    std::vector<CodexDesktopBusSource::ThreadTarget> targets;
    for (const auto& c : kept) targets.push_back({c.thread->id, c.hostID, c.thread->recency()});
    return targets;
}

std::map<std::string, CodexDesktopBusSource::ThreadState> statesMatchingTargets(
    const std::map<std::string, CodexDesktopBusSource::ThreadState>& states, const std::map<std::string, std::string>& targets) {
    std::map<std::string, CodexDesktopBusSource::ThreadState> kept;
    for (const auto& [id, state] : states)
        if (auto target = targets.find(id); target != targets.end() && target->second == state.hostID) kept.emplace(id, state);
    return kept;
}

}  // namespace vazadar
