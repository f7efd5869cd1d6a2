// Session record costs: hook application, the activity rule, and a registry scan of
// unchanged files (one stat per file, no reads).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/RegistryReader.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;

HookEvent event(const char* name, const char* json, double at) {
    return HookEvent{name, "s", std::nullopt, "local", "claude-code", Date{at}, JSONValue::decode(json).value()};
}

void BM_HookTurn(benchmark::State& state) {
    std::vector<HookEvent> turn = {
        event("UserPromptSubmit", "{}", 1),
        event("PreToolUse", R"({"tool_name":"Bash","tool_use_id":"u1","tool_label":"ls"})", 2),
        event("PostToolUse", R"({"tool_name":"Bash","tool_use_id":"u1"})", 3),
        event("MessageDisplay", R"({"delta":"Hello there","message_id":"m","index":0})", 4),
        event("Stop", R"({"last_assistant_message":"Hello there","prompt_id":"p"})", 5),
    };
    SessionRecord record(SessionKey{"claude-code", "local", "s"}, Date{0});
    for (auto _ : state) {
        for (const auto& e : turn) record.apply(e);
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(turn.size()));
}
BENCHMARK(BM_HookTurn);

void BM_DeriveActivity(benchmark::State& state) {
    SessionRecord record(SessionKey{"claude-code", "local", "s"}, Date{0});
    record.turnOpen = true;
    for (int i = 0; i < 4; ++i) {
        SubagentInfo info(Date{1});
        info.openTools.push_back(OpenTool{"t" + std::to_string(i), "Read", "file"});
        record.subagents["a" + std::to_string(i)] = info;
    }
    SessionTimings timings{1.5, 180, 60, 900, 7200, 43200, 1800};
    for (auto _ : state) benchmark::DoNotOptimize(record.deriveActivity(Date{10}, timings));
}
BENCHMARK(BM_DeriveActivity);

void BM_RegistryScanUnchanged(benchmark::State& state) {
    testing::TempFolder temp("registry-bench");
    const std::filesystem::path& folder = temp.path();
    for (int i = 1; i <= state.range(0); ++i) {
        std::ofstream(folder / (std::to_string(i) + ".json")) << R"({"sessionId":"s)" << i << R"(","status":"idle"})";
    }
    RegistryReader reader;
    reader.processStart = [](int32_t) { return std::optional<Date>(); };
    reader.scan(folder);
    for (auto _ : state) benchmark::DoNotOptimize(reader.scan(folder));
    state.counters["fileReads"] = static_cast<double>(reader.workCounts.fileReads);
}
BENCHMARK(BM_RegistryScanUnchanged)->Arg(16)->Arg(256);

}  // namespace
