// The record decoder over a phone stream of 60 KB frames, state records and small controls,
// fed in 64 KiB chunks (a TLS read) and one byte at a time, in bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "VazadarPhonePad/Wire/PadDecoder.hpp"

using namespace vazadar;

namespace {

// One page's worth of traffic: nine frames, a state step and a few controls, repeated.
std::string mixedStream(size_t atLeast) {
    JSONValue::Array tiles;
    for (int i = 0; i < 9; ++i)
        tiles.push_back(JSONValue::Object{{"kind", "tile"}, {"title", "Session " + std::to_string(i)}, {"state", "working"}, {"progress", 0.25 * i}});
    const std::string state = PadRecord::fromObject(PadType::state, {{"stateVersion", 1}, {"seq", 12}, {"model", JSONValue::Object{{"tiles", tiles}}}})->encoded();
    const std::string touch = PadRecord::fromObject(PadType::touch, {{"key", 4}, {"phase", "down"}, {"seq", 301}})->encoded();
    const std::string heartbeat = PadRecord::fromObject(PadType::heartbeat, {{"t", 1712000000000.0}})->encoded();
    std::string stream;
    while (stream.size() < atLeast) {
        for (int key = 0; key < 9; ++key) {
            std::string payload(60 * 1024, static_cast<char>(0x40 + key));
            payload[0] = static_cast<char>(key);
            stream += PadRecord(PadType::frame, std::move(payload)).encoded();
        }
        stream += state + touch + heartbeat + touch;
    }
    return stream;
}

void BM_PadDecoderFeed(benchmark::State& state) {
    const size_t chunk = static_cast<size_t>(state.range(0));
    const std::string stream = mixedStream(chunk == 1 ? 2 * 1024 * 1024 : 16 * 1024 * 1024);
    size_t records = 0;
    for (auto _ : state) {
        PadDecoder decoder;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            auto decoded = decoder.feed(std::string_view(stream).substr(at, chunk));
            if (!decoded) {
                state.SkipWithError("the stream was refused");
                return;
            }
            records += decoded->size();
        }
    }
    benchmark::DoNotOptimize(records);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_PadDecoderFeed)->Arg(64 * 1024)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
