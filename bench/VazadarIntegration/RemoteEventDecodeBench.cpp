// Decoding remote spool lines: a typical 1 KiB hook record and a 2 MiB one at the line limit.
#include <benchmark/benchmark.h>

#include "VazadarIntegration/Remote/RemoteEventDecoder.hpp"

using namespace vazadar;

namespace {

std::string lineOfSize(size_t size) {
    std::string head = R"({"v":1,"host":"devbox","agent":"claude-code","event":"PreToolUse","payload":{"session_id":"s1","tool_name":"Bash","message":")";
    std::string tail = "\"}}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

void BM_DecodeRemoteEvent(benchmark::State& state) {
    const std::string line = lineOfSize(static_cast<size_t>(state.range(0)));
    const Date now = Date::now();
    for (auto _ : state) benchmark::DoNotOptimize(decodeRemoteEvent(line, "devbox", now));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_DecodeRemoteEvent)->Arg(1024)->Arg(2 * 1024 * 1024);

}  // namespace
