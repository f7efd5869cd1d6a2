#include <benchmark/benchmark.h>

#include <string>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayRender.hpp"
#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {
namespace {

std::string input16KiB() {
    std::string bytes(16 << 10, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
    return bytes;
}

void BM_Base64URLEncode(benchmark::State& state) {
    const std::string bytes = input16KiB();
    for (auto _ : state) benchmark::DoNotOptimize(RelayCoding::base64URLEncode(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64URLEncode)->Unit(benchmark::kMicrosecond);

void BM_Base64URLDecode(benchmark::State& state) {
    const std::string bytes = input16KiB();
    const std::string text = RelayCoding::base64URLEncode(bytes);
    for (auto _ : state) {
        auto decoded = RelayCoding::base64URLDecode(text);
        if (!decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64URLDecode)->Unit(benchmark::kMicrosecond);

void BM_Base64Decode(benchmark::State& state) {
    const std::string bytes = input16KiB();
    const std::string text = base64Encode(bytes);
    for (auto _ : state) {
        auto decoded = RelayCoding::base64Decode(text);
        if (!decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMicrosecond);

// A complete render whose canonical JSON is a few bytes under the budget.
RelayRender renderNearBudget() {
    std::vector<RelayRender::Option> options{{0, "Allow once"}, {1, "Allow for this session"}, {2, "Deny / tell Claude why"}};
    std::string body = "Bash wants to run: ";
    auto make = [&] { return *RelayRender::make("Claude Code — vazadar", body, options, {"allow", "deny", "answer"}, true); };
    while (make().canonicalForm()->text.size() + 10 < RelayConstants::maxRenderBytes) body += "ls -la ~/src/vazadar/build/ é ";
    return make();
}

void BM_RenderCanonicalJSONAndDigest(benchmark::State& state) {
    const RelayRender render = renderNearBudget();
    size_t size = 0;
    for (auto _ : state) {
        auto canonical = render.canonicalForm();
        if (!canonical) state.SkipWithError("canonical form failed");
        size = canonical->text.size();
        benchmark::DoNotOptimize(canonical);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RenderCanonicalJSONAndDigest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
