// Reading and merging a large Codex hooks.json: the span reader and the byte-exact merge.
#include <benchmark/benchmark.h>

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarIntegration/Codex/CodexHooksFile.hpp"
#include "VazadarIntegration/Core/JSONSpan.hpp"

using namespace vazadar;

namespace {

// About 1 MB: many other tools' groups under every Codex event.
const std::string& largeHooksFile() {
    static const std::string text = [] {
        std::string out = "{\n  \"hooks\": {\n";
        const auto& events = HookEventName::codexEvents();
        for (size_t e = 0; e < events.size(); ++e) {
            out += "    \"" + events[e].rawValue + "\": [\n";
            for (int g = 0; g < 800; ++g) {
                out += "      {\"matcher\": \"tool-" + std::to_string(g) +
                       "\", \"hooks\": [{\"type\": \"command\", \"command\": \"/opt/tools/notify --event " +
                       events[e].rawValue + "\", \"timeout\": 5}]}";
                out += g + 1 < 800 ? ",\n" : "\n";
            }
            out += e + 1 < events.size() ? "    ],\n" : "    ]\n";
        }
        return out + "  }\n}\n";
    }();
    return text;
}

CodexHooksFile::Commands commands() {
    CodexHooksFile::Commands out;
    for (const auto& e : HookEventName::codexEvents())
        out[e.rawValue] = "\"/home/a/.local/share/Vazadar/bin/vazadar-codex-hook\" " + e.rawValue;
    return out;
}

void BM_JSONSpanParse(benchmark::State& state) {
    const auto& text = largeHooksFile();
    for (auto _ : state) benchmark::DoNotOptimize(JSONSpan::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JSONSpanParse)->Unit(benchmark::kMillisecond);

void BM_HooksFileMerge(benchmark::State& state) {
    const auto& text = largeHooksFile();
    const auto table = commands();
    for (auto _ : state) benchmark::DoNotOptimize(CodexHooksFile::merging(text, table, {}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HooksFileMerge)->Unit(benchmark::kMillisecond);

void BM_HooksFileRemoval(benchmark::State& state) {
    CodexEnvironment env;
    env.supportDirectory = "/home/a/.local/share/Vazadar";
    const std::string merged = *CodexHooksFile::merging(largeHooksFile(), commands(), {});
    for (auto _ : state) benchmark::DoNotOptimize(CodexHooksFile::removingOwnGroups(merged, env));
}
BENCHMARK(BM_HooksFileRemoval)->Unit(benchmark::kMillisecond);

}  // namespace
