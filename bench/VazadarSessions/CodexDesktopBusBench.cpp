// Speed of the Codex desktop bus source's reading: the route scanner over a large frame,
// cutting a stream of many small frames, and decoding the requests of a full snapshot.
#include <benchmark/benchmark.h>

#include <string>

#include "VazadarSessions/Sources/Codex/CodexDesktopBusFrames.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"
#include "VazadarSessions/Sources/Codex/FrameRouteScanner.hpp"

namespace vazadar {

struct CodexDesktopBusSourceTestAccess {
    static std::optional<std::vector<CodexDesktopBusSource::Request>> decode(const CodexDesktopBusSource& source,
                                                                             const JSONValue::Array& requests,
                                                                             const CodexDesktopBusSource::ThreadTarget& target) {
        return source.decodeRequests(requests, target, "owner");
    }
};

namespace {

// A state-change frame padded with a long transcript, as a large snapshot looks.
std::string largeFrame(size_t bytes) {
    std::string head = R"({"type":"broadcast","method":"thread-stream-state-changed","version":11,"params":{"conversationId":"T1","hostId":"local","change":{"type":"snapshot","revision":3,"conversationState":{"turns":[)";
    std::string item = R"({"items":[{"type":"agentMessage","text":"Some \"quoted\" text with \\ escapes and numbers 12345"}]},)";
    std::string frame = head;
    while (frame.size() + item.size() < bytes) frame += item;
    frame += R"({}],"requests":[]}}}})";
    return frame;
}

void BM_RouteScanner(benchmark::State& state) {
    std::string frame = largeFrame(8 << 20);
    for (auto _ : state) {
        FrameRouteScanner scanner;
        scanner.feed(frame);
        benchmark::DoNotOptimize(scanner.conversationID());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_RouteScanner)->Unit(benchmark::kMillisecond);

void BM_CutSmallFrames(benchmark::State& state) {
    std::string payload = R"({"type":"broadcast","method":"thread-stream-following-status-requested","version":1})";
    std::string stream;
    for (int i = 0; i < 10000; ++i) {
        auto n = static_cast<uint32_t>(payload.size());
        stream += std::string{char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)} + payload;
    }
    for (auto _ : state) {
        CodexDesktopBusFrames frames;
        size_t count = 0;
        for (size_t at = 0; at < stream.size(); at += 65536) {
            frames.append(std::string_view(stream).substr(at, 65536));
            while (std::holds_alternative<CodexDesktopBusFrames::Frame>(frames.next())) ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 10000));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_CutSmallFrames);

void BM_DecodeFullSnapshot(benchmark::State& state) {
    JSONValue::Array requests;
    for (int i = 0; i < 32; ++i) {
        requests.push_back(JSONValue::Object{
            {"id", i},
            {"method", "item/commandExecution/requestApproval"},
            {"params", JSONValue::Object{{"threadId", "T1"},
                                         {"turnId", "turn"},
                                         {"itemId", "item-" + std::to_string(i)},
                                         {"command", std::string(400, 'c')},
                                         {"reason", "Needs network access"},
                                         {"cwd", "/work/project"},
                                         {"availableDecisions", JSONValue::Array{JSONValue("accept"), JSONValue("decline")}}}}});
    }
    CodexDesktopBusSource::Options options;
    options.automaticallyPoll = false;
    auto source = CodexDesktopBusSource::create(options, {}, {});
    CodexDesktopBusSource::ThreadTarget target{"T1", "local", std::nullopt};
    for (auto _ : state) benchmark::DoNotOptimize(CodexDesktopBusSourceTestAccess::decode(*source, requests, target));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * requests.size()));
}
BENCHMARK(BM_DecodeFullSnapshot);

}  // namespace
}  // namespace vazadar
