#include "VazadarDemoTimeline/HeroMotionTimeline.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <string_view>

namespace vazadar {

namespace {

enum class Stream { none, billing, search };

struct Phase {
    double from;  // seconds into the loop; each phase runs until the next one's start
    std::string_view status;
    int64_t offsetMs;  // added to the cycle start
    std::optional<std::string_view> toolLabel;
    std::optional<std::string_view> detail;
    std::optional<std::string_view> message;
    Stream stream = Stream::none;  // a stream text in place of the message
};

struct Row {
    std::string_view agent;
    std::string_view provider;
    std::string_view title;
    std::span<const Phase> phases;
};

constexpr std::string_view designDetail = "local \u00b7 design-system";
constexpr std::string_view buildRequest = "Bash  npm run build";
constexpr std::string_view dockerRequest = "Bash  docker compose up -d";
constexpr std::string_view indexEdit = "Edit  src/pages/index.tsx";
constexpr std::string_view simulatorQuestion = "Select iOS simulator target?";
constexpr std::string_view menuDone = "Updated the menu layout.";
constexpr std::string_view compaction = "auto  148k -> 12k tokens";
constexpr std::string_view overloaded = "API error: 529 overloaded";
constexpr auto none = std::nullopt;

constexpr Phase designSystem[] = {
    {0, "thinking", -150000, none, designDetail, none},
    {18, "waitingPermission", 18000, none, buildRequest, none},
    {45, "thinking", -90000, none, designDetail, none},
};
constexpr Phase billingWorker[] = {
    {0, "waitingPermission", -75000, none, dockerRequest, none},
    {21, "streaming", 21000, none, none, none, Stream::billing},
    {42, "waitingPermission", -15000, none, dockerRequest, none},
};
constexpr Phase docsSite[] = {
    {0, "tool", -130000, indexEdit, none, none},
    {3, "tool", 3000, "Bash  npm test", none, none},
    {27, "done", 27000, none, none, "All 214 tests passed."},
    {54, "tool", -70000, indexEdit, none, none},
};
constexpr Phase searchIndexer[] = {
    {0, "streaming", -24000, none, none, none, Stream::search},
    {6, "done", 6000, none, none, "Shard cache landed; p95 41 ms -> 12 ms."},
    {36, "streaming", 36000, none, none, none, Stream::search},
};
constexpr Phase mobileApp[] = {
    {0, "waitingQuestion", -80000, none, simulatorQuestion, none},
    {24, "thinking", 24000, none, none, none},
    {51, "waitingQuestion", -20000, none, simulatorQuestion, none},
};
constexpr Phase menuLayout[] = {
    {0, "done", -140000, none, none, menuDone},
    {12, "idle", 12000, none, none, none},
    {18, "starting", 18000, none, none, none},
    {30, "done", -80000, none, none, menuDone},
};
constexpr Phase analyticsPipeline[] = {
    {0, "compacting", -12000, none, compaction, none},
    {39, "thinking", 39000, none, none, none},
    {48, "compacting", 48000, none, compaction, none},
};
constexpr Phase queueConsumer[] = {
    {0, "error", -310000, none, overloaded, none},
    {9, "offline", 9000, none, none, none},
    {33, "starting", 33000, none, none, none},
    {57, "error", -250000, none, overloaded, none},
};

constexpr Row rows[] = {
    {"claude-code", "Claude Code", "design-system", designSystem},
    {"codex", "Codex", "billing-worker", billingWorker},
    {"claude-code", "Claude Code", "docs-site", docsSite},
    {"zcode", "ZCode", "search-indexer", searchIndexer},
    {"claude-code", "Claude Code", "mobile-app", mobileApp},
    {"antigravity", "Antigravity", "menu-layout", menuLayout},
    {"kimi-code", "Kimi Code", "analytics-pipeline", analyticsPipeline},
    {"claude-code", "Claude Code", "queue-consumer", queueConsumer},
};

std::optional<std::string> text(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    return std::string(*value);
}

// The last phase that has begun by c; c rounded up to 60 still belongs to the last phase.
const Phase& phaseAt(std::span<const Phase> phases, double c) {
    for (size_t i = phases.size(); i-- > 1;)
        if (phases[i].from <= c) return phases[i];
    return phases.front();
}

double clampedSeconds(double t) {
    if (std::isnan(t)) return 0;
    return std::clamp(t, -HeroMotionTimeline::maxSeconds, HeroMotionTimeline::maxSeconds);
}

int tier(const HeroMotionTimeline::Session& session, double t) {
    const std::string_view status = session.status;
    if (status == "waitingPermission" || status == "waitingQuestion") return 0;
    if (status == "thinking" || status == "tool" || status == "streaming" || status == "compacting") return 1;
    if (status == "done") return t - static_cast<double>(session.sinceMs) / 1000 < 15 ? 2 : 3;
    if (status == "offline") return 4;
    return 3;
}

}  // namespace

HeroMotionTimeline::Frame HeroMotionTimeline::frame(double t, const Streams& streams) {
    t = clampedSeconds(t);
    // Within the bound both k and k x 60000 plus any offset fit in 64 bits.
    const double loops = std::floor(t / 60);
    const auto k = static_cast<int64_t>(loops);
    const int64_t cycleStart = k * cycleMs;
    const double c = std::max(0.0, t - 60 * loops);

    Frame out;
    out.sessions.reserve(std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const Phase& phase = phaseAt(row.phases, c);
        Session session;
        session.index = static_cast<int64_t>(i);
        session.agent = row.agent;
        session.provider = row.provider;
        session.title = row.title;
        session.status = phase.status;
        session.sinceMs = cycleStart + phase.offsetMs;
        session.toolLabel = text(phase.toolLabel);
        session.detail = text(phase.detail);
        switch (phase.stream) {
        case Stream::billing: session.message = streams.billing; break;
        case Stream::search: session.message = streams.search; break;
        case Stream::none: session.message = text(phase.message); break;
        }
        out.sessions.push_back(std::move(session));
    }
    out.order = order(out.sessions, t);
    return out;
}

HeroMotionTimeline::Frame HeroMotionTimeline::frameAtMs(int64_t ms, const Streams& streams) {
    return frame(static_cast<double>(ms) / 1000, streams);
}

std::vector<int64_t> HeroMotionTimeline::order(const std::vector<Session>& sessions, double t) {
    std::vector<int> tiers;
    tiers.reserve(sessions.size());
    for (const auto& session : sessions) tiers.push_back(tier(session, t));
    std::vector<int64_t> positions(sessions.size());
    std::iota(positions.begin(), positions.end(), int64_t{0});
    std::sort(positions.begin(), positions.end(), [&](int64_t a, int64_t b) {
        const auto& sa = sessions[static_cast<size_t>(a)];
        const auto& sb = sessions[static_cast<size_t>(b)];
        const int ta = tiers[static_cast<size_t>(a)];
        const int tb = tiers[static_cast<size_t>(b)];
        if (ta != tb) return ta < tb;
        if (sa.sinceMs != sb.sinceMs) return sa.sinceMs > sb.sinceMs;
        if (sa.agent != sb.agent) return sa.agent < sb.agent;
        if (sa.index != sb.index) return sa.index < sb.index;
        return a < b;
    });
    return positions;
}

}  // namespace vazadar
