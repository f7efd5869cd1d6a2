#include <benchmark/benchmark.h>

#include "VazadarFeedback/Values/FeedbackPayload.hpp"

namespace vazadar {
namespace {

// The preview redraws the wire form on each keystroke: a payload near the 16 KB limit.
void BM_FeedbackWireFormNear16KB(benchmark::State& state) {
    // 3900 four-byte scalars and some escapes: about 16 KB in the wire form, within 4000 scalars.
    std::string message;
    for (int i = 0; i < 3900; ++i) message += i % 50 == 49 ? "\"" : "\xF0\x9F\x98\x80";
    auto diagnostics = FeedbackDiagnostics::make("1.4.2", "1234", "6.8.0", true, {"codex", "claude-code"}, {});
    auto payload = FeedbackPayload::make("0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9", FeedbackKind::bug, message, "",
                                         "1.4.2", "q1w2e3r4t5y6u7i8o9p0aS", diagnostics);
    if (!payload) return state.SkipWithError("no payload");
    for (auto _ : state) {
        auto text = payload->jsonText();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(payload->jsonText().size());
}
BENCHMARK(BM_FeedbackWireFormNear16KB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
