#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarTelemetry/Service/Telemetry.hpp"
#include "VazadarTelemetry/Store/TelemetryStore.hpp"
#include "VazadarTelemetry/Upload/HTTPSTelemetryTransport.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/VazadarTelemetry/TelemetryTestAccess.hpp"
#include "tests/support/TelemetryStandIn.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

// A kept day of 64 busy sessions with four subagents each.
DayAggregate busyDay(const std::string& date) {
    const auto& kinds = AgentKind::builtIns();
    TelemetrySample sample = TelemetrySample::empty(TelemetrySettings::defaults());
    for (int i = 0; i < 64; ++i)
        sample.sessions.push_back(testing::telemetrySession(date + "-" + std::to_string(i), kinds[i % kinds.size()],
                                                            SessionActivity::tool, "claude-opus-4-1", 4));
    DayAggregate day(date, testing::telemetryEnvironment());
    for (int minute = 0; minute < 60; ++minute) day.record(sample);
    return day;
}

// One whole upload run: seven closed days and today's partial one, each accepted, from the
// sending pass's start to its end on the main queue. Argument 1: over verified TLS.
void BM_TelemetryUploadEightDays(benchmark::State& state) {
    const bool tls = state.range(0) == 1;
    testing::TestCertificateAuthority authority;
    auto service = tls ? std::make_unique<TelemetryStandIn>(authority.issue()) : std::make_unique<TelemetryStandIn>();
    testing::TempFolder folder("telemetry-bench");
    const auto directory = folder.path() / "Vazadar";
    auto main = std::make_shared<RunLoopMainQueue>();
    const Date now = Date::fromUnix(1714996800);  // 2024-05-06 12:00 UTC
    TelemetryFile kept;
    for (int day = 29; day <= 30; ++day) kept.days.push_back(busyDay("2024-04-" + std::to_string(day)));
    for (int day = 1; day <= 6; ++day) kept.days.push_back(busyDay("2024-05-0" + std::to_string(day)));
    size_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TelemetryStore(directory).save(kept);
        Telemetry::Config config;
        config.directory = directory;
        config.defaults = std::make_shared<PreferencesStore>(folder.path() / "preferences.json");
        config.environment = testing::telemetryEnvironment();
        config.endpoint = service->url();
        config.now = [now] { return now; };
        config.recordsExits = false;
        config.main = main;
        config.schedule = [](double, std::function<void()>) {};
        if (tls)
            config.makeTransport = [&authority](const std::string&) -> std::shared_ptr<TelemetryTransport> {
                return std::make_shared<HTTPSTelemetryTransport>(HTTPSClient::Options{authority.certificatePEM(), std::nullopt});
            };
        auto telemetry = Telemetry::make(std::move(config));
        telemetry->start([] { return TelemetrySample::empty(TelemetrySettings::defaults()); });
        const size_t before = service->count();
        state.ResumeTiming();

        telemetry->sendDue();
        while (TelemetryTestAccess::sending(*telemetry)) main->runUntil([&] { return !TelemetryTestAccess::sending(*telemetry); }, 0.01);

        state.PauseTiming();
        requests = service->count() - before;
        telemetry->shutdown();
        main->runPending();
        telemetry.reset();
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>(requests);
}
BENCHMARK(BM_TelemetryUploadEightDays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vazadar
