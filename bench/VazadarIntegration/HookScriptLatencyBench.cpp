// One hook event from the generated Claude hook script under /bin/sh to the hook server over
// its Unix socket, until the server has handed the event on.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "VazadarIntegration/Claude/ClaudePlugin.hpp"
#include "VazadarIntegration/Claude/PluginFileWriter.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

void BM_ClaudeHookScriptToServer(benchmark::State& state) {
    testing::TempFolder root("vzbl");
    std::mutex mutex;
    std::condition_variable arrived;
    int received = 0;
    HookServer::Options options;
    options.token = "benchtoken";
    options.onHook = [&](const AgentKind&, const std::string&, const ParsedHookBody&, Date) {
        std::lock_guard lock(mutex);
        ++received;
        arrived.notify_all();
    };
    auto server = HookServer::create(options);
    const std::string socket = (root / "h.sock").string();
    if (!server->listen(socket)) {
        state.SkipWithError("listen failed");
        return;
    }
    auto files = ClaudePlugin::files(HookEndpoint::unixSocket(socket), "benchtoken", "1.2.1", false, false, "vazadar",
                                     root / "support");
    (void)PluginFileWriter::write(*files, root / "plugin");
    ProcessRunRequest request;
    request.executable = "/bin/sh";
    request.arguments = {(root / "plugin/vazadar/bin/vazadar-claude-hook").string(), "UserPromptSubmit"};
    request.environment = std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}, {"HOME", root.string()}};
    request.input = R"({"session_id":"bench","hook_event_name":"UserPromptSubmit","prompt":"hello"})";
    for (auto _ : state) {
        int before;
        {
            std::lock_guard lock(mutex);
            before = received;
        }
        (void)ProcessRunner::runBlocking(request);
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return received > before; });
    }
    server->stop();
}
BENCHMARK(BM_ClaudeHookScriptToServer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
