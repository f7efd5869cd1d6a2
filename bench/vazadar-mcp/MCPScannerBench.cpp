// The strict scanner on 128 KiB request lines: flat (one long string and many small members)
// and deeply nested.
#include <benchmark/benchmark.h>

#include <string>

#include "vazadar-mcp/StrictJSONScanner.hpp"

namespace {

using vazadar::mcp::StrictJSONScanner;

constexpr std::size_t lineBytes = 128 * 1024;

std::string wrap(const std::string& params) {
    return R"({"jsonrpc":"2.0","id":42,"method":"tools/call","params":)" + params + "}";
}

std::string flatString() {
    std::string prefix = wrap(R"({"body":")");
    return wrap(R"({"body":")" + std::string(lineBytes - prefix.size() - 2, 'x') + "\"}");
}

std::string flatMembers() {
    std::string params = "{";
    for (int i = 0; params.size() < lineBytes - 200; ++i) params += (i ? "," : "") + std::string(R"("key)") + std::to_string(i) + R"(":[1.5e3,true,null,"v\u00e9"])";
    return wrap(params + "}");
}

std::string nested() {
    // 62 levels of arrays around small objects, repeated until the line is full.
    std::string unit = std::string(61, '[') + R"({"a":"b"})" + std::string(61, ']');
    std::string params = "[";
    while (params.size() < lineBytes - unit.size() - 100) params += (params.size() > 1 ? "," : "") + unit;
    return wrap(params + "]");
}

void scan(benchmark::State& state, const std::string& line) {
    for (auto _ : state) {
        auto parsed = StrictJSONScanner::parseRequest(line);
        if (parsed.kind != vazadar::mcp::ParsedRequest::Kind::request) state.SkipWithError("not a request");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}

void BM_ScanFlatString(benchmark::State& state) { scan(state, flatString()); }
void BM_ScanFlatMembers(benchmark::State& state) { scan(state, flatMembers()); }
void BM_ScanNested(benchmark::State& state) { scan(state, nested()); }

BENCHMARK(BM_ScanFlatString);
BENCHMARK(BM_ScanFlatMembers);
BENCHMARK(BM_ScanNested);

}  // namespace
