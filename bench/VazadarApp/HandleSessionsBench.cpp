// The controller's handling of one tracker publication, which can arrive 30 times a second.
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;

static void BM_HandleSessions200(benchmark::State& state) {
    vazadar::testing::TempHome home;
    auto main = std::make_shared<RunLoopMainQueue>();
    AppController::Arguments arguments;
    arguments.defaults = std::make_shared<PreferencesStore>(home.root() / "config" / "Vazadar" / "preferences.json");
    arguments.mainQueue = main;
    arguments.requiresAccount = false;
    auto controller = AppController::create(std::move(arguments));

    std::vector<SessionSnapshot> sessions;
    for (int i = 0; i < 200; ++i) {
        const auto activity = i % 10 == 0 ? SessionActivity::waitingPermission : SessionActivity::thinking;
        sessions.push_back(vazadar::testing::session("bench-" + std::to_string(i), i, activity));
    }
    bool flip = false;
    for (auto _ : state) {
        // Alternate one session's activity so every run sees a change.
        sessions[1].activity = flip ? SessionActivity::waitingQuestion : SessionActivity::thinking;
        flip = !flip;
        controller->handleSessions(sessions);
    }
    controller.reset();
    main->runPending();
}
BENCHMARK(BM_HandleSessions200)->Unit(benchmark::kMicrosecond);
