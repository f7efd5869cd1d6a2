#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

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

void BM_Encode(benchmark::State& state, std::string (*encode)(std::string_view)) {
    const std::string bytes = input16KiB();
    for (auto _ : state) benchmark::DoNotOptimize(encode(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_Encode, base64url, RelayCoding::base64URLEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Encode, base64, base64Encode)->Unit(benchmark::kMicrosecond);

// Decodes the 16 KiB input written by `encode` with `decode`.
void BM_StrictDecode(benchmark::State& state, std::string (*encode)(std::string_view),
                     std::optional<std::string> (*decode)(std::string_view)) {
    const std::string bytes = input16KiB();
    const std::string text = encode(bytes);
    for (auto _ : state) {
        auto decoded = decode(text);
        if (!decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_StrictDecode, base64url, RelayCoding::base64URLEncode, RelayCoding::base64URLDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StrictDecode, base64, base64Encode, RelayCoding::base64Decode)->Unit(benchmark::kMicrosecond);

// A complete render whose canonical JSON is a few bytes under the budget.
RelayRender renderNearBudget() {
    const std::vector<RelayRender::Option> options{{0, "Allow once"}, {1, "Allow for this session"}, {2, "Deny / tell Claude why"}};
    auto make = [&](const std::string& body) {
        return *RelayRender::make("Claude Code — vazadar", body, options, {"allow", "deny", "answer"}, true);
    };
    std::string body = "Bash wants to run: ";
    for (const std::string part : {"ls -la ~/src/vazadar/build/ é ", "x"}) {
        while (make(body + part).canonicalForm()->text.size() <= RelayConstants::maxRenderBytes) body += part;
    }
    return make(body);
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
