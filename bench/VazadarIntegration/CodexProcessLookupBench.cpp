// Finding the Codex process of a session among 500 other processes of this user.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "VazadarIntegration/Terminal/AgentProcessLookup.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

pid_t spawn(const char* program, const char* heldFile) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (heldFile) {
            int fd = ::open(heldFile, O_RDONLY);
            (void)fd;
        }
        ::execl(program, "sleep", "120", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

void BM_CodexProcessID(benchmark::State& state) {
    testing::TempFolder folder("vzb");
    const std::string id = "019a2b3c-4d5e-7f60-8a9b-0c1d2e3f4a5b";
    auto codex = folder / "codex";
    std::filesystem::copy_file("/bin/sleep", codex);
    auto rollout = folder / ("rollout-2026-01-01T00-00-00-" + id + ".jsonl");
    testing::writeFile(rollout, "");
    std::vector<pid_t> children;
    for (int i = 0; i < 500; ++i) children.push_back(spawn("/bin/sleep", nullptr));
    pid_t target = spawn(codex.c_str(), rollout.c_str());
    children.push_back(target);
    for (int tries = 0; tries < 5000 && AgentProcessLookup::codexProcessID(id) != target; ++tries) ::usleep(1000);
    for (auto _ : state) benchmark::DoNotOptimize(AgentProcessLookup::codexProcessID(id));
    for (pid_t pid : children) ::kill(pid, SIGKILL);
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_CodexProcessID)->Unit(benchmark::kMillisecond);

}  // namespace
