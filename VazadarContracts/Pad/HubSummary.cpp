#include "VazadarContracts/Pad/HubSummary.hpp"

#include <algorithm>
#include <functional>
#include <numeric>
#include <unordered_set>

#include <fmt/format.h>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

std::string HubWaitingTarget::pageLabel() const {
    if (pageCount < 2) return {};
    return fmt::format("Page {} of {}", static_cast<__int128>(page) + 1, pageCount);
}

namespace {

constexpr int64_t kSessionKeysPerPage = 8;

int64_t gridPage(const SessionSnapshot& s) { return s.slot / kSessionKeysPerPage; }

// Texts order by code point after canonical composition; UTF-8 byte order is code point order.
struct SortKey {
    int64_t slot;
    std::string agent;
    std::string host;
    std::string id;
};

std::vector<SortKey> sortKeys(std::span<const SessionSnapshot> sessions) {
    std::vector<SortKey> keys;
    keys.reserve(sessions.size());
    for (const auto& s : sessions) {
        keys.push_back(SortKey{s.slot, unicode::composedForm(s.agent.rawValue), unicode::composedForm(s.host), unicode::composedForm(s.id)});
    }
    return keys;
}

bool navigationLess(const SortKey& a, const SortKey& b) {
    if (a.slot != b.slot) return a.slot < b.slot;
    if (a.host != b.host) return a.host < b.host;
    return a.id < b.id;
}

bool leadLess(const SortKey& a, const SortKey& b) {
    if (a.slot != b.slot) return a.slot < b.slot;
    if (a.agent != b.agent) return a.agent < b.agent;
    if (a.host != b.host) return a.host < b.host;
    return a.id < b.id;
}

std::optional<size_t> firstWaitingIndex(std::span<const SessionSnapshot> sessions, const std::vector<SortKey>& keys) {
    std::optional<size_t> best;
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (!isWaiting(sessions[i].activity)) continue;
        if (!best || navigationLess(keys[i], keys[*best])) best = i;
    }
    return best;
}

std::optional<size_t> leadIndex(std::span<const SessionSnapshot> sessions, const std::vector<SortKey>& keys) {
    if (auto waiting = firstWaitingIndex(sessions, keys)) return waiting;
    std::vector<size_t> order(sessions.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return leadLess(keys[a], keys[b]); });
    using A = SessionActivity;
    const std::function<bool(A)> tests[] = {
        [](A a) { return a == A::error; },
        [](A a) { return a == A::starting || a == A::thinking || a == A::tool || a == A::streaming || a == A::compacting; },
        [](A a) { return a == A::done; },
        [](A a) { return a != A::empty && a != A::offline; },
    };
    for (const auto& test : tests) {
        for (size_t i : order) {
            if (test(sessions[i].activity)) return i;
        }
    }
    return std::nullopt;
}

}  // namespace

HubSummary HubSummary::make(std::map<SessionActivity, int64_t> counts, std::vector<SessionActivity> pageActivities,
                            int64_t page, int64_t pageCount, std::string modeLabel, std::vector<AgentKind> pageAgents,
                            std::optional<AgentKind> leadAgent, std::unordered_map<AgentKind, int64_t> agentCounts,
                            std::optional<std::string> firstWaitingName) {
    HubSummary s;
    s.counts = std::move(counts);
    s.agentCounts = std::move(agentCounts);
    s.pageActivities = std::move(pageActivities);
    s.page = page;
    s.pageCount = pageCount;
    s.modeLabel = std::move(modeLabel);
    s.pageAgents = std::move(pageAgents);
    s.leadAgent = std::move(leadAgent);
    s.firstWaitingName = std::move(firstWaitingName);
    return s;
}

HubSummary HubSummary::build(std::span<const SessionSnapshot> sessions, int64_t requestedPage, std::string modeLabel) {
    HubSummary s;
    const std::vector<SortKey> keys = sortKeys(sessions);
    std::vector<std::string> uids;
    uids.reserve(sessions.size());
    for (const auto& session : sessions) uids.push_back(session.uid());

    // Counts over distinct sessions: the first snapshot of each uid.
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (!seen.insert(uids[i]).second) continue;
        ++s.counts[sessions[i].activity];
        ++s.agentCounts[sessions[i].agent];
    }

    if (sessions.empty()) {
        s.pageCount = 1;
    } else {
        int64_t maxSlot = sessions.front().slot;
        for (const auto& session : sessions) maxSlot = std::max(maxSlot, session.slot);
        s.pageCount = std::max<int64_t>(0, maxSlot / kSessionKeysPerPage) + 1;
    }
    s.page = std::clamp<int64_t>(requestedPage, 0, s.pageCount - 1);

    std::vector<size_t> pageSessions;
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (gridPage(sessions[i]) == s.page) pageSessions.push_back(i);
    }
    std::stable_sort(pageSessions.begin(), pageSessions.end(),
                     [&](size_t a, size_t b) { return sessions[a].slot < sessions[b].slot; });
    for (size_t i : pageSessions) {
        s.pageActivities.push_back(sessions[i].activity);
        s.pageAgents.push_back(sessions[i].agent);
        if (!s.firstWaitingName && isWaiting(sessions[i].activity)) s.firstWaitingName = sessions[i].title;
    }

    if (auto lead = leadIndex(sessions, keys)) s.leadAgent = sessions[*lead].agent;
    s.modeLabel = std::move(modeLabel);

    std::vector<size_t> navigation(sessions.size());
    std::iota(navigation.begin(), navigation.end(), size_t{0});
    std::stable_sort(navigation.begin(), navigation.end(),
                     [&](size_t a, size_t b) { return navigationLess(keys[a], keys[b]); });
    std::unordered_set<std::string> listed;
    for (size_t i : navigation) {
        if (listed.insert(uids[i]).second) s.navigationUIDs.push_back(uids[i]);
    }

    if (auto waiting = firstWaitingIndex(sessions, keys)) {
        const SessionSnapshot& w = sessions[*waiting];
        s.waitingTarget = HubWaitingTarget{uids[*waiting], w.title, w.agent, w.host, gridPage(w), s.pageCount};
    }
    return s;
}

int64_t HubSummary::waitingCount() const {
    int64_t total = 0;
    for (SessionActivity a : {SessionActivity::waitingPermission, SessionActivity::waitingQuestion}) {
        if (auto it = counts.find(a); it != counts.end()) {
            if (__builtin_add_overflow(total, it->second, &total)) total = it->second < 0 ? INT64_MIN : INT64_MAX;
        }
    }
    return total;
}

std::optional<SessionSnapshot> HubSummary::firstWaitingSession(std::span<const SessionSnapshot> sessions) {
    if (auto i = firstWaitingIndex(sessions, sortKeys(sessions))) return sessions[*i];
    return std::nullopt;
}

std::optional<SessionSnapshot> HubSummary::leadSession(std::span<const SessionSnapshot> sessions) {
    if (auto i = leadIndex(sessions, sortKeys(sessions))) return sessions[*i];
    return std::nullopt;
}

void hashInto(Hasher& h, const HubSummary& s) {
    h.combineAll(s.counts, s.agentCounts, s.pageActivities, s.page, s.pageCount, s.modeLabel, s.pageAgents, s.leadAgent,
                 s.firstWaitingName, s.waitingTarget, s.globalTarget, s.activeTopicID, s.activeTopicName,
                 s.activeTopicEmpty, s.navigationUIDs);
}

}  // namespace vazadar
