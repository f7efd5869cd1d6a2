#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarTelemetry/Service/Telemetry.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

// Every published list of 64 sessions with four subagents each, all seen before: the steady
// state of an observation.
void BM_TelemetryObserveSteadyState(benchmark::State& state) {
    testing::TempFolder folder("telemetry-bench");
    auto main = std::make_shared<RunLoopMainQueue>();
    Telemetry::Config config;
    config.directory = folder.path() / "Vazadar";
    config.defaults = std::make_shared<PreferencesStore>(folder.path() / "preferences.json");
    config.environment = testing::telemetryEnvironment();
    config.endpoint = "http://127.0.0.1:9/api/t";
    config.recordsExits = false;
    config.main = main;
    config.schedule = [](double, std::function<void()>) {};
    auto telemetry = Telemetry::make(std::move(config));
    telemetry->start([] { return TelemetrySample::empty(TelemetrySettings::defaults()); });

    const auto& kinds = AgentKind::builtIns();
    std::vector<SessionSnapshot> sessions;
    for (int i = 0; i < 64; ++i) {
        auto session = testing::telemetrySession("session-" + std::to_string(i), kinds[i % kinds.size()],
                                                 i % 8 == 0 ? SessionActivity::waitingQuestion : SessionActivity::tool,
                                                 "claude-opus-4-1", 4);
        if (i % 4 == 1) {
            session.pendingApproval = PendingApprovalInfo{};
            session.pendingApproval->requestID = "request-" + std::to_string(i);
        }
        sessions.push_back(std::move(session));
    }
    telemetry->observe(sessions);
    for (auto _ : state) telemetry->observe(sessions);
    telemetry->shutdown();
}
BENCHMARK(BM_TelemetryObserveSteadyState)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
