// Speed of the Codex app-server approval path: the proxy WebSocket codec on a large message in
// many fragments, the registry and state machine ingesting a full set of requests and their
// resolutions, one poll's answers at the 128-thread limit, and a publication pass's activity
// corrections and approval routes over every thread.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppServerApprovalRegistry.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalSources.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalState.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalUnixWebSocket.hpp"
#include "tests/VazadarSessions/Sources/Codex/CodexApprovalSourcesTestAccess.hpp"

namespace {

using namespace vazadar;

const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
const std::string upgrade =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

std::string serverFrame(unsigned char first, const std::string& payload) {
    std::string out(1, static_cast<char>(first));
    const size_t n = payload.size();
    if (n <= 125) {
        out.push_back(static_cast<char>(n));
    } else if (n <= 65535) {
        out.push_back(126);
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 0xFF));
    } else {
        out.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((uint64_t(n) >> shift) & 0xFF));
    }
    return out + payload;
}

// A 4 MiB text message in 64 KiB fragments, read in 16 KiB chunks as a pipe delivers them.
void BM_CodecLargeFragmentedMessage(benchmark::State& state) {
    const size_t total = CodexApprovalUnixWebSocket::maxPayloadBytes;
    const size_t fragment = 64 * 1024;
    std::string stream;
    for (size_t at = 0; at < total; at += fragment) {
        const bool first = at == 0, last = at + fragment >= total;
        stream += serverFrame(static_cast<unsigned char>((last ? 0x80 : 0) | (first ? 1 : 0)), std::string(fragment, 'x'));
    }
    for (auto _ : state) {
        CodexApprovalUnixWebSocket codec(key);
        auto opened = codec.receive(upgrade);
        benchmark::DoNotOptimize(opened);
        size_t messages = 0;
        for (size_t at = 0; at < stream.size(); at += 16384) {
            auto events = codec.receive(std::string_view(stream).substr(at, 16384));
            if (!events) state.SkipWithError("codec failed");
            messages += events->size();
        }
        if (messages != 1) state.SkipWithError("no message");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_CodecLargeFragmentedMessage)->Unit(benchmark::kMillisecond);

void BM_CodecEncodeFrame(benchmark::State& state) {
    const std::string payload(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(CodexApprovalUnixWebSocket::frame(payload, 1, {1, 2, 3, 4}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_CodecEncodeFrame)->Arg(256)->Arg(1 << 20);

std::vector<std::string> fullRequestSet() {
    std::vector<std::string> lines;
    for (int i = 0; i < 128; ++i) {
        const std::string thread = "thread-" + std::to_string(i % 16);
        lines.push_back(R"({"id":)" + std::to_string(i) + R"(,"method":"item/commandExecution/requestApproval","params":{"threadId":")" +
                        thread + R"(","turnId":"turn-1","itemId":"item-)" + std::to_string(i) +
                        R"(","command":"make test )" + std::to_string(i) +
                        R"(","reason":"needs network","availableDecisions":["accept","decline","cancel"],"networkApprovalContext":{"host":"example.com","port":443}}})");
    }
    for (int i = 0; i < 128; ++i)
        lines.push_back(R"({"method":"serverRequest/resolved","params":{"threadId":"thread-)" + std::to_string(i % 16) +
                        R"(","requestId":)" + std::to_string(i) + "}}");
    return lines;
}

// The registry and the state machine take 128 requests (the entry cap) and their resolutions.
void BM_RegistryAndStateIngestFullSet(benchmark::State& state) {
    std::vector<JSONValue> messages;
    std::vector<size_t> sizes;
    for (const auto& line : fullRequestSet()) {
        messages.push_back(*JSONValue::decode(line));
        sizes.push_back(line.size());
    }
    std::set<std::string> subscribed;
    for (int i = 0; i < 16; ++i) subscribed.insert("thread-" + std::to_string(i));
    const CodexApprovalFingerprints none;
    for (auto _ : state) {
        CodexAppServerApprovalRegistry registry;
        CodexApprovalState machine;
        for (size_t i = 0; i < messages.size(); ++i) {
            if (!registry.handle(messages[i], "local", subscribed, none, 1)) state.SkipWithError("refused");
            machine.apply(messages[i], sizes[i], Date(0));
        }
        benchmark::DoNotOptimize(registry.pendingApprovals());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * messages.size()));
}
BENCHMARK(BM_RegistryAndStateIngestFullSet)->Unit(benchmark::kMicrosecond);

// One poll at the thread limit: the loaded list of 128 threads and 128 read answers, decoded
// from their lines and folded into the state machine.
void BM_PollAtThreadLimit(benchmark::State& state) {
    std::string loaded = R"({"id":"vazadar-observer-1","result":{"data":[)";
    std::vector<std::string> reads;
    for (int i = 0; i < 128; ++i) {
        const std::string id = "019a0000-0000-7000-8000-" + std::to_string(100000000000 + i);
        loaded += (i ? ",\"" : "\"") + id + "\"";
        reads.push_back(R"({"id":"vazadar-observer-)" + std::to_string(i + 2) + R"(","result":{"thread":{"id":")" + id +
                        R"(","status":{"type":"active","activeFlags":["waitingOnApproval"]},"preview":")" +
                        std::string(200, 'p') + R"("}}})");
    }
    loaded += "]}}";
    for (auto _ : state) {
        CodexApprovalState machine;
        auto list = JSONValue::decode(loaded);
        benchmark::DoNotOptimize(list);
        for (const auto& line : reads) {
            auto answer = JSONValue::decode(line);
            machine.applyThread(*answer->member("result")->member("thread"));
        }
        if (machine.threads.size() != 128) state.SkipWithError("threads missing");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 129));
}
BENCHMARK(BM_PollAtThreadLimit)->Unit(benchmark::kMicrosecond);

// One publication pass over N local Codex threads, as the Codex source makes it: each thread's
// activity corrected by the app-server's output and its approval routed, one pending approval
// per thread.
void BM_ApprovalCorrectionsPerPass(benchmark::State& state) {
    const int64_t threads = state.range(0);
    CodexApprovalSource::Output output;
    output.connected = true;
    output.answersSupported = true;
    for (int64_t i = 0; i < threads; ++i) {
        const std::string id = "019a0000-0000-7000-8000-" + std::to_string(100000000000 + i);
        output.states[id] = CodexApprovalState::Thread{"turn-1", CodexApprovalState::Wait::approval};
        output.loadedThreadIDs.insert(id);
        output.subscribedThreadIDs.insert(id);
        PendingApprovalInfo info;
        info.requestID = "request-" + std::to_string(i);
        info.toolName = "Bash";
        info.commandSummary = "make test " + std::to_string(i);
        info.appServerTarget = CodexAppServerApprovalTarget{"local", id, "turn-1", "item-" + std::to_string(i), "identity"};
        output.approvals[info.requestID] = info;
    }
    auto sources = std::make_shared<CodexApprovalSources>(CodexApprovalSources::Settings{});
    CodexApprovalSourcesTestAccess::setOutput(*sources, "local", output);
    for (auto _ : state) {
        for (const auto& [id, thread] : output.states) {
            DerivedActivity activity;
            sources->correctActivity(id, "local", false, activity);
            benchmark::DoNotOptimize(activity);
            benchmark::DoNotOptimize(sources->route(id, "local"));
        }
    }
    state.SetItemsProcessed(state.iterations() * threads);
}
BENCHMARK(BM_ApprovalCorrectionsPerPass)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
