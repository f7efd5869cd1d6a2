// The key actions' work on every phone press and every key press: the presentation identity a
// phone's lease is compared with, and the session a key shows with topics on.
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/KeyActions/PresentationIdentity.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;

namespace {

std::vector<SessionSnapshot> benchSessions(int count) {
    std::vector<SessionSnapshot> sessions;
    for (int i = 0; i < count; ++i) {
        const auto activity = i % 10 == 0 ? SessionActivity::waitingPermission : SessionActivity::thinking;
        auto s = vazadar::testing::session("bench-" + std::to_string(i), i, activity);
        if (activity == SessionActivity::waitingPermission)
            s.pendingApproval = PendingApprovalInfo{.requestID = "r" + std::to_string(i), .toolName = "Bash"};
        s.project = i % 2 ? "alpha" : "beta";
        sessions.push_back(std::move(s));
    }
    return sessions;
}

struct BenchController {
    explicit BenchController(std::optional<TopicPreferences> topics) {
        AppController::Arguments arguments;
        arguments.defaults = std::make_shared<PreferencesStore>(home.root() / "config" / "Vazadar" / "preferences.json");
        if (topics) topics->save(*arguments.defaults);
        arguments.mainQueue = main;
        arguments.requiresAccount = false;
        controller = AppController::create(std::move(arguments));
    }
    ~BenchController() {
        controller.reset();
        main->runPending();
    }
    vazadar::testing::TempHome home;
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    std::shared_ptr<AppController> controller;
};

}  // namespace

// The identity planned for one phone press: a focus view of a waiting session among 40.
static void BM_PresentationIdentityFocus(benchmark::State& state) {
    const auto sessions = benchSessions(40);
    PresentationIdentity::Inputs inputs;
    inputs.sessions = sessions;
    inputs.mode = PadMode::focus(sessions[10].uid());
    inputs.canDecide = [](const PendingApprovalInfo&) { return true; };
    for (auto _ : state) benchmark::DoNotOptimize(PresentationIdentity::compute(inputs));
}
BENCHMARK(BM_PresentationIdentityFocus)->Unit(benchmark::kMicrosecond);

// The same through the controller, grid page 2 of 40 sessions.
static void BM_ControllerPresentationIdentity(benchmark::State& state) {
    BenchController bench(std::nullopt);
    bench.controller->handleSessions(benchSessions(40));
    bench.controller->frameLoop()->setPage(2);
    for (auto _ : state) benchmark::DoNotOptimize(bench.controller->currentPresentationIdentity());
}
BENCHMARK(BM_ControllerPresentationIdentity)->Unit(benchmark::kMicrosecond);

// session(forKey:) with topics grouped by project: the stored preferences are read each time.
static void BM_SessionForKeyWithTopics(benchmark::State& state) {
    BenchController bench(TopicPreferences(TopicGrouping::project, TopicOrderPolicy::fixed, "all"));
    bench.controller->handleSessions(benchSessions(40));
    int64_t key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.controller->session(key));
        key = (key + 1) % 8;
    }
}
BENCHMARK(BM_SessionForKeyWithTopics)->Unit(benchmark::kMicrosecond);

static void BM_SessionForKeyWithoutTopics(benchmark::State& state) {
    BenchController bench(std::nullopt);
    bench.controller->handleSessions(benchSessions(40));
    int64_t key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.controller->session(key));
        key = (key + 1) % 8;
    }
}
BENCHMARK(BM_SessionForKeyWithoutTopics)->Unit(benchmark::kMicrosecond);
