// One launch pass of the spawn driver against the real core with 4 approved runs queued: four
// next_launch exchanges, each launch prepared (hardened clone of a small repository), consumed,
// started inside bubblewrap and recorded. The core admits two active runs, so two launch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Spawn/SpawnSupervisorDriver.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
namespace fs = std::filesystem;

constexpr const char* appendix = R"JS(
globalThis.VazadarCore.bench = {
  queue(project, count) {
    sql.tx(() => {
      for (let i = 0; i < count; ++i) {
        const manifest = spawnManifest({ project, template: "implement", provider: "claude-code", objective: "bench" });
        const runId = "run_" + host.crypto.randomIdB64url(12);
        sql.run("INSERT INTO spawn_runs(run_id, project_id, project_path, owner, created_ms) VALUES (?, ?, ?, 'native:user', ?)",
                [runId, manifest.project, manifest.workspace_base, now()]);
        const made = spawnNewAttempt(runId, manifest, "native:user", null, null);
        sql.run("UPDATE spawn_attempts SET state = 'queued' WHERE attempt_id = ?", [made.attempt_id]);
      }
    });
    return null;
  },
};
)JS";

void run(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder) {
    SpawnRequest request;
    request.executablePath = program;
    request.arguments = arguments;
    request.inheritedEnvironment = std::map<std::string, std::string>{
        {"HOME", folder.string()}, {"PATH", "/usr/bin:/bin"}, {"GIT_CONFIG_NOSYSTEM", "1"}, {"GIT_AUTHOR_NAME", "B"},
        {"GIT_AUTHOR_EMAIL", "b@example"}, {"GIT_COMMITTER_NAME", "B"}, {"GIT_COMMITTER_EMAIL", "b@example"}};
    request.workingDirectoryPath = folder.string();
    request.outputPath = folder / ".bench-git.log";
    if (auto record = ProcessHost::spawn(request)) (void)ProcessHost::waitForExit(*record, 60);
}

void BM_LaunchPassWithFourQueued(benchmark::State& state) {
    if (!SpawnLauncher::probeSandbox()) return state.SkipWithError("bubblewrap cannot run here");
    // As the helper: a run's orphans come back here.
    if (!ChildSpawn::becomeChildSubreaper()) return state.SkipWithError("cannot become a child subreaper");
    testing::TempFolder temp{"vzs-bench"};
    const fs::path home = temp / "home", repo = temp / "repo", services = temp / "services";
    fs::create_directories(repo);
    fs::create_directories(services);
    testing::writeFile(repo / "README.md", "hello\n");
    run("/usr/bin/git", {"init", "-q", "-b", "main"}, repo);
    run("/usr/bin/git", {"add", "-A"}, repo);
    run("/usr/bin/git", {"commit", "-q", "-m", "start"}, repo);
    const fs::path provider = home / "claude" / "2.1.3";
    fs::create_directories(provider.parent_path());
    testing::writeFile(provider, "#!/bin/sh\nexit 0\n");
    fs::permissions(provider, fs::perms::owner_all);

    testing::writeFile(temp / "vazadar-core.js", testing::readFile(testing::coreScript()) + appendix);
    auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db");
    if (!made) return state.SkipWithError(CoreRuntime::describe(made.error()).c_str());
    std::shared_ptr<CoreRuntime> runtime = std::move(*made);
    (void)runtime->callSynchronized("service.configureService", R"([{"productVersion":"0.2.12","homeDir":")" + home.string() + R"("}])");

    SpawnSupervisorDriver::Settings settings;
    settings.supervisorCall = SpawnSupervisorDriver::supervisorCallFor(*runtime);
    settings.attempt = SpawnSupervisorDriver::attemptCallFor(*runtime);
    settings.authorizeAndSpawn = SpawnSupervisorDriver::authorizeAndSpawnFor(*runtime);
    settings.realHome = home.string();
    settings.servicesDirectory = services;
    settings.runRoot = temp / "runs";
    settings.user = "bench";
    settings.discover = [provider] {
        return std::vector<ProviderInstall>{{"claude-code", "2.1.3", provider.string(), provider.parent_path().string()}};
    };
    settings.sandbox = {.servicesDirectory = services.string(), .realHome = home.string(), .sandboxUsable = true, .clone = {}};
    settings.tickSeconds = 3600;  // passes only when asked
    auto driver = SpawnSupervisorDriver::create(std::move(settings));
    driver->recoverAndRequestLaunch();

    int64_t launched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)runtime->callSynchronized("bench.queue", R"([")" + repo.string() + R"(",4])");
        state.ResumeTiming();
        driver->recoverAndRequestLaunch();
        state.PauseTiming();
        launched += static_cast<int64_t>(driver->liveAttemptIds().size());
        driver->stopAllRuns();
        // What is still queued does not carry over into the next pass.
        (void)runtime->callSynchronized("dispatch", R"([{"kind":"native"},{"jsonrpc":"2.0","id":1,"method":"features.cancel_accepted_work","params":{"feature_key":"spawn"}}])");
        state.ResumeTiming();
    }
    state.counters["launched_per_pass"] = static_cast<double>(launched) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_LaunchPassWithFourQueued)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
