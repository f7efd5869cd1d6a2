#include <algorithm>

#include "VazadarRender/Hub/HubStripRenderer.hpp"
#include "VazadarRender/Keys/KeyJob.hpp"

namespace vazadar {

namespace {

PaletteSetRef standardPalette() {
    static const PaletteSetRef standard(&PaletteSet::standard(), [](const PaletteSet*) {});
    return standard;
}

Pip emptyPip() { return Pip{OrbState::empty, 0, standardPalette()}; }

}  // namespace

float HubStripRenderer::pipSeed(const std::string& id) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : id) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return static_cast<float>(h % 8501) / 1000.0f + 0.3f;
}

bool HubStripRenderer::agentOrder(const AgentKind& a, const AgentKind& b) { return agentPrecedes(a, b); }

PaletteSetRef HubStripRenderer::paletteSet(const AgentKind& agent, const Appearance& appearance) {
    AdapterPaletteSpec spec = appearance.paletteSpec(agent);
    for (const auto& [s, set] : palettes_)
        if (s == spec) return set;
    auto set = std::make_shared<const PaletteSet>(spec);
    // Users may edit palettes without end; keep the most recent ones.
    if (palettes_.size() >= paletteCapacity) palettes_.erase(palettes_.begin());
    palettes_.emplace_back(spec, set);
    return set;
}

std::tuple<OrbState, std::optional<HubDesignStudy>, HubText, PaletteSetRef> HubStripRenderer::resolveText(
    const HubSummary& summary, const std::vector<std::pair<OrbState, std::string>>& entries,
    const Appearance& appearance) {
    PaletteSetRef lead = summary.leadAgent ? paletteSet(*summary.leadAgent, appearance) : standardPalette();
    auto count = [&](SessionActivity a) {
        auto it = summary.counts.find(a);
        return it == summary.counts.end() ? int64_t(0) : it->second;
    };
    HubText text;
    text.waiting = summary.waitingCount();
    text.working = count(SessionActivity::starting) + count(SessionActivity::thinking) + count(SessionActivity::tool) +
                   count(SessionActivity::streaming) + count(SessionActivity::compacting);
    text.errors = count(SessionActivity::error);
    text.done = count(SessionActivity::done);
    OrbState urgent = text.waiting > 0  ? OrbState::permission
                      : text.errors > 0 ? OrbState::error
                      : text.working > 0 ? OrbState::thinking
                      : text.done > 0    ? OrbState::done
                                         : OrbState::idle;
    std::optional<HubDesignStudy> study =
        HubDesignStudy::chosen(summary, hubDesignStudy, legacyHubLayout, phoneControls);
    text.firstWaitingName = summary.firstWaitingName;
    for (const auto& [state, title] : entries)
        if (isWaiting(state)) {
            text.firstWaitingName = title;
            break;
        }
    std::vector<AgentKind> agents;
    for (const auto& [agent, n] : summary.agentCounts)
        if (n > 0) agents.push_back(agent);
    std::sort(agents.begin(), agents.end(), agentOrder);
    for (const AgentKind& agent : agents)
        text.agents.push_back(
            HubAgentTotal{agent, summary.agentCounts.at(agent), paletteSet(agent, appearance)->accent(OrbState::thinking)});
    return {urgent, std::move(study), std::move(text), std::move(lead)};
}

HubStripRenderer::Resolved HubStripRenderer::resolve(const HubSummary& summary, const std::vector<KeyContent>& keys,
                                                     const Appearance& appearance) {
    Resolved r;
    std::vector<std::pair<OrbState, std::string>> entries;
    bool anySession = false;
    for (size_t i = 0; i < 8; ++i) {
        const KeyContent::Session* s = i < keys.size() ? keys[i].as<KeyContent::Session>() : nullptr;
        if (!s) {
            r.pips.push_back(emptyPip());
            continue;
        }
        anySession = true;
        OrbState state = orbState(s->session.activity);
        r.pips.push_back(Pip{state, pipSeed(s->session.id), paletteSet(s->session.agent, appearance)});
        entries.emplace_back(state, s->session.title);
    }
    if (!anySession) {
        r.pips.clear();
        for (size_t k = 0; k < 8; ++k) {
            if (k >= summary.pageActivities.size()) {
                r.pips.push_back(emptyPip());
                continue;
            }
            PaletteSetRef pal =
                k < summary.pageAgents.size() ? paletteSet(summary.pageAgents[k], appearance) : standardPalette();
            r.pips.push_back(Pip{orbState(summary.pageActivities[k]), static_cast<float>(k) * 1.2f + 0.3f, pal});
        }
    }
    std::tie(r.urgent, r.study, r.text, r.lead) = resolveText(summary, entries, appearance);
    if (hubDesignStudy && !hubDesignStudy->production) r.pips.clear();
    return r;
}

}  // namespace vazadar
