// A run's workspace: snapshot and report of a 10 000-file tree with 100 changed files, and
// applying 100 replace steps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "VazadarServiceHost/Spawn/WorkspaceReport.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
namespace fs = std::filesystem;

struct Tree {
    testing::TempFolder temp{"vzbench"};
    fs::path target = temp / "target";
    fs::path workspace = temp / "workspace";
    fs::path scratch = temp / "tmp";
    std::map<std::string, std::string> base;

    Tree() {
        fs::create_directories(scratch);
        for (int i = 0; i < 10000; ++i) {
            const std::string name = "d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".txt";
            const std::string text = "line one of " + name + "\nline two\nline three\n";
            testing::writeFile(target / name, text);
            testing::writeFile(workspace / name, text);
        }
        base = WorkspaceReport::snapshot(workspace.string()).files;
        for (int i = 0; i < 10000; i += 100) testing::appendFile(workspace / ("d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".txt"), "added\n");
    }
};

void Snapshot10000Files(benchmark::State& state) {
    static Tree tree;
    for (auto _ : state) benchmark::DoNotOptimize(WorkspaceReport::snapshot(tree.workspace.string()));
}
BENCHMARK(Snapshot10000Files)->Unit(benchmark::kMillisecond);

void Report100Changes(benchmark::State& state) {
    static Tree tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(WorkspaceReport::build("a", tree.workspace.string(), tree.target.string(), (tree.temp / "staging").string(),
                                                        tree.base, tree.scratch.string()));
}
BENCHMARK(Report100Changes)->Unit(benchmark::kMillisecond);

void Apply100Steps(benchmark::State& state) {
    testing::TempFolder temp{"vzbench"};
    const WorkspaceReport::ApplyRoots roots{(temp / "ws").string(), (temp / "repo").string(), (temp / "staging").string()};
    std::vector<JSONValue> steps;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        testing::writeFile(temp / "staging" / name, "new " + name);
        steps.push_back(JSONValue(JSONValue::Object{{"kind", "replace"},
                                                    {"from", (temp / "staging" / name).string()},
                                                    {"to", (temp / "repo" / name).string()},
                                                    {"sha256", WorkspaceReport::sha256Hex("new " + name)}}));
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(temp / "repo");
        state.ResumeTiming();
        for (const auto& step : steps)
            if (!WorkspaceReport::performStep(step, roots)) state.SkipWithError("a step failed");
    }
}
BENCHMARK(Apply100Steps)->Unit(benchmark::kMillisecond);

}  // namespace
