#include "VazadarSessions/Sources/Codex/CodexThreadList.hpp"

#include <algorithm>

namespace vazadar {

namespace {

constexpr double childDoneShown = 30;

struct KindFacts {
    std::optional<CodexThreadKind> kind;
    std::optional<std::string> originator;
};

KindFacts kindFacts(const CodexThreadState& t) {
    KindFacts f;
    f.kind = t.meta ? std::optional(t.meta->kind) : t.dbKind;
    f.originator = t.meta && t.meta->originator ? t.meta->originator : t.dbOriginator;
    return f;
}

bool clientRunByKindOrOriginator(const CodexThreadState& t) {
    auto f = kindFacts(t);
    if (!f.kind || !f.kind->user()) return false;
    return f.kind->user()->source == "exec" || f.originator == "codex-app";
}

bool isClientRun(const CodexThreadState& t) { return clientRunByKindOrOriginator(t) || t.isCLISession(); }

}  // namespace

bool isNewer(const std::pair<Date, std::string>& a, const std::pair<Date, std::string>& b) {
    if (a.first == b.first) return a.second > b.second;
    return a.first > b.first;
}

std::vector<CodexThreadState> presentedCodexThreads(const CodexThreadListInput& in, Date now) {
    bool live = in.engine.running || (in.lastRunningAt && now.timeIntervalSince(*in.lastRunningAt) < in.offlineGrace);
    Date cutoff = now.addingTimeInterval(-in.recencyWindow);

    std::map<std::string, int> counts;
    std::map<std::string, std::vector<CodexThreadState>> attached;
    for (const auto& [id, c] : in.threads) {
        auto verdict = in.classify(id);
        if (verdict.kind != CodexThreadDisposition::Kind::child || !verdict.parentID) continue;
        if (!c.lastRecordAt) continue;
        const std::string& parent = *verdict.parentID;
        std::optional<Date> since = in.engine.startedAt;
        if (auto p = in.threads.find(parent); p != in.threads.end()) {
            if (p->second.isCLISession() || p->second.nativeEngineObserved || clientRunByKindOrOriginator(p->second))
                since.reset();
        }
        if (c.isWorking()) {
            if (!(now.timeIntervalSince(*c.lastRecordAt) < in.childStaleAfter)) continue;
            if (since && *c.lastRecordAt < *since) continue;
            ++counts[parent];
            attached[parent].push_back(c);
        } else if (c.doneAt && now.timeIntervalSince(*c.doneAt) < childDoneShown) {
            attached[parent].push_back(c);
        }
    }

    std::vector<const CodexThreadState*> candidates;
    for (const auto& [id, t] : in.threads) {
        if (in.classify(id).kind != CodexThreadDisposition::Kind::tracked) continue;
        if (!(isClientRun(t) || in.loaded.contains(id) || live)) continue;
        if (auto row = in.rows.find(id); row != in.rows.end() && row->second.archived) continue;
        if (!(t.recency() < cutoff) || in.waiting.contains(id)) candidates.push_back(&t);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const CodexThreadState* a, const CodexThreadState* b) {
        return isNewer({a->recency(), a->id}, {b->recency(), b->id});
    });

    std::vector<CodexThreadState> shown;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const CodexThreadState& t = *candidates[i];
        bool keep = static_cast<int64_t>(i) < in.maxThreads || t.isWorking() || in.waiting.contains(t.id);
        if (!keep) continue;
        CodexThreadState copy = t;
        copy.nativeEngineRunning = in.loaded.contains(t.id);
        auto count = counts.find(t.id);
        copy.subagentCount = count == counts.end() ? 0 : count->second;
        auto children = attached.find(t.id);
        copy.children = children == attached.end() ? std::vector<CodexThreadState>{} : std::move(children->second);
        std::sort(copy.children.begin(), copy.children.end(),
                  [](const CodexThreadState& a, const CodexThreadState& b) { return a.id < b.id; });
        shown.push_back(std::move(copy));
    }
    return shown;
}

}  // namespace vazadar
