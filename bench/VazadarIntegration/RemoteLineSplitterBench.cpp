// The stream's line splitter over 64 KiB reads of 300-byte lines, in bytes per second.
#include <benchmark/benchmark.h>

#include "VazadarIntegration/Remote/RemoteLineSplitter.hpp"

using namespace vazadar;

namespace {

void BM_RemoteLineSplitter(benchmark::State& state) {
    std::string data;
    while (data.size() < 16 * 1024 * 1024) data += std::string(299, 'a') + "\n";
    RemoteLineSplitter splitter;
    size_t lines = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < data.size(); at += 64 * 1024)
            splitter.feed(std::string_view(data).substr(at, 64 * 1024), [&](std::string_view) { return ++lines, true; }, {});
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_RemoteLineSplitter);

}  // namespace
