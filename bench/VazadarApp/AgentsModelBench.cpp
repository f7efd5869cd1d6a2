// The Agents page model, rebuilt on every drawing of the page.
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Agents/AgentsModel.hpp"
#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;

static void BM_AgentsModelMake(benchmark::State& state) {
    vazadar::testing::TempHome home;
    auto main = std::make_shared<RunLoopMainQueue>();
    AppController::Arguments arguments;
    arguments.defaults = std::make_shared<PreferencesStore>(home.root() / "config" / "Vazadar" / "preferences.json");
    arguments.mainQueue = main;
    arguments.requiresAccount = false;
    auto controller = AppController::create(std::move(arguments));

    std::vector<ExternalAdapterInfo> adapters;
    for (int i = 0; i < 20; ++i) {
        ExternalAdapterInfo info;
        info.descriptor = AgentDescriptor::lookup(AgentKind("dev.example.bot" + std::to_string(i)));
        info.access = i % 2 ? ExternalAdapterAccess::allowed : ExternalAdapterAccess::awaitingUser;
        info.isRegistered = true;
        info.urlSchemes = {"bot" + std::to_string(i)};
        info.warnings = {"unknown field 'x' ignored", "gamut: pulled in"};
        adapters.push_back(std::move(info));
    }
    controller->handleExternalAdapters(adapters);
    const AgentKind kinds[] = {AgentKind::claudeCode, AgentKind::codex, AgentKind::zcode, AgentKind::antigravity,
                               AgentKind::kimiCode, AgentKind("dev.example.bot3")};
    std::vector<SessionSnapshot> sessions;
    for (int i = 0; i < 500; ++i)
        sessions.push_back(vazadar::testing::session("bench-" + std::to_string(i), i % 9, SessionActivity::thinking,
                                                     i % 7 ? "local" : "box", kinds[i % 6]));
    controller->handleSessions(sessions);
    AgentsPageFacts facts;
    facts.tools[AgentKind::codex] = home.root() / "Codex/codex";
    for (auto _ : state) benchmark::DoNotOptimize(AgentsModel::make(*controller, facts));
    controller.reset();
    main->runPending();
}
BENCHMARK(BM_AgentsModelMake)->Unit(benchmark::kMicrosecond);
