#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VazadarSessions/Layout/AgentDisplayText.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Topics/TopicIndex.hpp"

using namespace vazadar;

namespace {

const SessionActivity kActivities[] = {SessionActivity::idle, SessionActivity::thinking, SessionActivity::tool,
                                       SessionActivity::waitingPermission, SessionActivity::done, SessionActivity::streaming};

std::vector<SessionSnapshot> makeSessions(int64_t n) {
    std::vector<SessionSnapshot> out;
    out.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        SessionSnapshot s;
        s.id = "session-" + std::to_string(i);
        s.agent = i % 3 == 0 ? AgentKind::codex : AgentKind::claudeCode;
        s.host = i % 5 == 0 ? "mac2" : "local";
        s.title = "Session " + std::to_string(i);
        s.cwd = "/home/me/project" + std::to_string(i % 7);
        s.activity = kActivities[i % 6];
        s.activitySince = Date{1000.0 + static_cast<double>(i)};
        s.lastEventAt = s.activitySince;
        s.messageText = "message " + std::to_string(i);
        s.slot = (i * 7919) % n;  // a shuffled permutation of the slots
        out.push_back(std::move(s));
    }
    return out;
}

void BM_PlanGridPage(benchmark::State& state) {
    const auto sessions = makeSessions(state.range(0));
    const PadPlan previous = PadLayoutPlanner::plan(sessions, 0, PadMode::grid());
    for (auto _ : state) {
        PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::grid());
        bool same = plan == previous;
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_PlanGridPage)->Arg(8)->Arg(64)->Arg(512);

void BM_GridSessionOrder(benchmark::State& state) {
    const auto sessions = makeSessions(state.range(0));
    GridSessionOrder order;
    double now = 2000;
    order.order(sessions, Date{now}, Date::distantPast(), ReorderOn::turns);
    for (auto _ : state) {
        now += 1.0 / 30;
        auto slots = order.order(sessions, Date{now}, Date::distantPast(), ReorderOn::turns);
        benchmark::DoNotOptimize(slots);
    }
}
BENCHMARK(BM_GridSessionOrder)->Arg(50)->Arg(200)->Arg(1000);

void BM_TopicIndexSteadyRebuild(benchmark::State& state) {
    const auto sessions = makeSessions(state.range(0));
    const TopicPreferences prefs(TopicGrouping::project, TopicOrderPolicy::fixed, "all");
    TopicIndex index;
    TopicIndex::OrderingInputs in;
    in.now = Date{2000};
    index.rebuild(sessions, prefs, {}, in, {});
    for (auto _ : state) {
        in.now = in.now.addingTimeInterval(1.0 / 30);
        index.rebuild(sessions, prefs, {}, in, {});
    }
    state.counters["membershipRebuilds"] = static_cast<double>(index.membershipRebuilds);
}
BENCHMARK(BM_TopicIndexSteadyRebuild)->Arg(64)->Arg(512);

void BM_TopicIndexMembershipRebuild(benchmark::State& state) {
    auto sessions = makeSessions(state.range(0));
    const TopicPreferences prefs(TopicGrouping::project, TopicOrderPolicy::fixed, "all");
    TopicIndex index;
    TopicIndex::OrderingInputs in;
    in.now = Date{2000};
    int64_t round = 0;
    for (auto _ : state) {
        in.now = in.now.addingTimeInterval(1.0 / 30);
        sessions[0].cwd = "/home/me/moving" + std::to_string(++round % 2);  // the identities change every time
        index.rebuild(sessions, prefs, {}, in, {});
    }
}
BENCHMARK(BM_TopicIndexMembershipRebuild)->Arg(64)->Arg(512);

void BM_AgentDisplayTextNormal(benchmark::State& state) {
    std::string text;
    while (text.size() < 2048) {
        text += "## Summary\nI **updated** the `parser` in [the module](src/parser.cpp) and ran _all_ tests.\n"
                "- item one with snake_case_names\n```cpp\nint x = a * b;\n```\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(AgentDisplayText::plainText(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AgentDisplayTextNormal);

void BM_AgentDisplayTextAdversarial(benchmark::State& state) {
    std::string text;
    switch (state.range(0)) {
        case 0: text = std::string(1000, '['); break;
        case 1: text = std::string(1000, '`'); break;
        default:
            for (int i = 0; i < 250; ++i) text += "[a](";
    }
    for (auto _ : state) benchmark::DoNotOptimize(AgentDisplayText::plainText(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AgentDisplayTextAdversarial)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
