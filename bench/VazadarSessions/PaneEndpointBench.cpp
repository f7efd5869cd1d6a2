// Speed of the pane endpoint: publishing nine ~60 KB tiles (the diff against the stored
// frame), the full and delta state documents, and the time from a published frame to the
// answers of eight held long polls on the real Unix socket (p50 and p99).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Pane/PaneEndpointServer.hpp"
#include "VazadarSessions/Pane/PanePublishedState.hpp"
#include "VazadarSessions/Pane/PaneStateDocument.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;

std::string noise(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

PaneFrame nineTiles(unsigned salt) {
    PaneFrame frame;
    frame.epochKey = "bench#keypad";
    for (int64_t key = 0; key < 9; ++key) frame.tiles[key] = PaneTileData{noise(60000, static_cast<unsigned>(key)), 384, 208};
    frame.tiles[4].jpeg[0] = static_cast<char>(salt);
    return frame;
}

PaneHostFlags ready() {
    PaneHostFlags flags;
    flags.hostState = "ready";
    return flags;
}

// One tile of nine changes per publish: the diff compares every tile's bytes.
void BM_PublishFrameOneTileChanged(benchmark::State& state) {
    PanePublishedState published;
    published.setHost(ready());
    const PaneFrame a = nineTiles(1), b = nineTiles(2);
    published.publish(a);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(published.publish(flip ? a : b));
        flip = !flip;
    }
}
BENCHMARK(BM_PublishFrameOneTileChanged);

// The same frame again: nothing changes and nothing is stored.
void BM_PublishIdenticalFrame(benchmark::State& state) {
    PanePublishedState published;
    published.setHost(ready());
    const PaneFrame a = nineTiles(1);
    published.publish(a);
    for (auto _ : state) benchmark::DoNotOptimize(published.publish(a));
}
BENCHMARK(BM_PublishIdenticalFrame);

void BM_StateDocument(benchmark::State& state) {
    PanePublishedState published;
    published.setHost(ready());
    published.publish(nineTiles(1));
    published.publish(nineTiles(2));
    const uint64_t afterSeq = state.range(0) ? published.seq() - 1 : 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto text = PaneStateDocument::build(published, afterSeq);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(state.range(0) ? "delta (one tile)" : "full (nine tiles)");
}
BENCHMARK(BM_StateDocument)->Arg(0)->Arg(1);

// From publishFrame to the last held poll answered, with one or eight clients each read by its own thread.
void BM_LongPollWake(benchmark::State& state) {
    testing::TempFolder folder("pb");
    const std::string token(64, 'a');
    auto server = PaneEndpointServer::create({});
    if (!server->start((folder / "pane.sock").string(), folder / "pane-endpoint.json", token)) {
        state.SkipWithError("the endpoint did not start");
        return;
    }
    server->setHostState(ready());
    const PaneFrame frames[2] = {nineTiles(1), nineTiles(2)};
    size_t next = 0;
    server->publishFrame(frames[next]);
    std::vector<testing::HookSocketClient> clients;
    for (int64_t i = 0; i < state.range(0); ++i) clients.push_back(testing::HookSocketClient::unixSocket((folder / "pane.sock").string()));
    const auto poll = [&](uint64_t afterSeq) {
        return "GET /v1/pane/state?afterSeq=" + std::to_string(afterSeq) +
               "&timeoutMs=15000 HTTP/1.1\r\nHost: p\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    };
    std::vector<double> samples;
    for (auto _ : state) {
        const uint64_t seq = server->currentSeq();
        for (auto& client : clients) client.write(poll(seq));
        // Every poll is held before the frame goes out.
        while (server->demand().subscriberCount < state.range(0)) std::this_thread::yield();
        PaneFrame frame = frames[next = 1 - next];
        const auto start = std::chrono::steady_clock::now();
        server->publishFrame(std::move(frame));
        std::vector<std::thread> readers;
        for (auto& client : clients) readers.emplace_back([&client] { client.readResponse(10); });
        for (auto& reader : readers) reader.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))]; };
    state.counters["p50_us"] = at(0.5) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
    server->stop();
}
BENCHMARK(BM_LongPollWake)->Arg(1)->Arg(8)->UseManualTime()->Iterations(300);

}  // namespace
