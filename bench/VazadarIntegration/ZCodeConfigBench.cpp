// A 1 MiB ZCode config.json: parsing into the exact tree (both readers), validating, and
// rendering; and the whole install merge of the keypad hook.
#include <benchmark/benchmark.h>

#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigValidation.hpp"
#include "VazadarIntegration/ZCode/ZCodeHookEntries.hpp"

using namespace vazadar;
using ZCodeConfig::Node;

namespace {

// Just under 1 MiB: hooks of other tools under every event, then settings.
const std::string& largeConfig() {
    static const std::string text = [] {
        const char* events[] = {"SessionStart", "UserPromptSubmit", "PreToolUse", "PermissionRequest", "PostToolUse",
                                "PostToolUseFailure", "Stop"};
        std::string out = "{\n  \"theme\": \"dark\",\n  \"hooks\": {\n    \"enabled\": true,\n    \"timeoutMs\": 30000,\n"
                          "    \"events\": {\n";
        for (size_t e = 0; e < std::size(events); ++e) {
            out += std::string("      \"") + events[e] + "\": [\n";
            for (int g = 0; g < 500; ++g) {
                out += "        {\"matcher\": \"tool-" + std::to_string(g) +
                       "\", \"hooks\": [{\"type\": \"command\", \"command\": \"/opt/tools/notify --event " + events[e] +
                       "\", \"timeout\": 5, \"statusMessage\": \"Notifying\"}]}";
                out += g + 1 < 500 ? ",\n" : "\n";
            }
            out += e + 1 < std::size(events) ? "      ],\n" : "      ]\n";
        }
        out += "    }\n  },\n  \"notes\": [\n";
        while (out.size() < 1024 * 1024 - 200) out += "    \"a note to fill the file with text of its own\",\n";
        return out + "    \"end\"\n  ]\n}\n";
    }();
    return text;
}

bool isOwn(const Node& entry) { return ZCodeConfig::isMarked(entry); }

void BM_ZCodeConfigParse(benchmark::State& state) {
    const auto& text = largeConfig();
    for (auto _ : state) benchmark::DoNotOptimize(ZCodeConfig::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ZCodeConfigParse)->Unit(benchmark::kMillisecond);

void BM_ZCodeConfigValidate(benchmark::State& state) {
    const Node root = *ZCodeConfig::parse(largeConfig());
    for (auto _ : state) benchmark::DoNotOptimize(ZCodeConfig::validate(root));
}
BENCHMARK(BM_ZCodeConfigValidate)->Unit(benchmark::kMillisecond);

void BM_ZCodeConfigRender(benchmark::State& state) {
    const Node root = *ZCodeConfig::parse(largeConfig());
    for (auto _ : state) benchmark::DoNotOptimize(ZCodeConfig::rendered(root));
}
BENCHMARK(BM_ZCodeConfigRender)->Unit(benchmark::kMillisecond);

void BM_ZCodeConfigInstallMerge(benchmark::State& state) {
    const auto& text = largeConfig();
    const Node entry = *ZCodeConfig::parse(R"({"type":"process","command":"/s/bin/vazadar-zcode-hook","vazadar":"1"})");
    for (auto _ : state) {
        auto root = ZCodeConfig::parse(text);
        if (!root || !ZCodeConfig::validate(*root)) state.SkipWithError("not accepted");
        const Node merged = ZCodeConfig::installing(entry, *root, "^(?!(AskUserQuestion)$).*", isOwn);
        const std::string out = ZCodeConfig::rendered(merged);
        benchmark::DoNotOptimize(ZCodeConfig::validate(*ZCodeConfig::parse(out)));
    }
}
BENCHMARK(BM_ZCodeConfigInstallMerge)->Unit(benchmark::kMillisecond);

}  // namespace
