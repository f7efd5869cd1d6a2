// Speed of the adapter API on its own queue: one session update through the header checks,
// JSON decode, validation and publish; a full push of 32 sessions with questions; publish()
// with 8 adapters of 32 sessions each; and the long poll's wake-up, from an event queued to the
// parked poll answered, on the queue and through the hook server's socket.
#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRequestGuards.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterSource.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;

const std::string apiToken = "bench-token";

HTTPRequest makeRequest(std::string method, std::string path, std::string body, const std::string& adapterToken) {
    HTTPRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.body = std::move(body);
    r.headers = {{"host", "localhost"}, {"content-type", "application/json"}, {"authorization", "Bearer " + apiToken}};
    if (!adapterToken.empty()) r.headers["x-vazadar-adapter-token"] = adapterToken;
    return r;
}

struct Bench {
    double clock = 1000;
    std::shared_ptr<ExternalAdapterSource> source;
    std::vector<std::string> adapterTokens;

    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
    explicit Bench(int adapters, const std::string& capabilities = R"(["questions"])") {
        ExternalAdapterSource::Options options;
        options.labelPrefix = "bench.vazadar";
        options.now = [this] { return Date{clock}; };
        options.sweepInterval = 3600;
        source = ExternalAdapterSource::create(options, [](const ExternalAdapterSource::Output&) {});
        source->setToken(apiToken);
        std::unordered_set<AgentKind> allowed;
        for (int i = 0; i < adapters; ++i) {
            auto id = "dev.bench.a" + std::to_string(i);
            auto reply = send(makeRequest("PUT", "/a/v1/adapters/" + id,
                                          R"({"name":"Bench","palette":{"baseHue":200},"capabilities":)" + capabilities + "}",
                                          ""));
            auto json = JSONValue::decode(reply.body);
            adapterTokens.emplace_back(*json->member("adapterToken")->stringValue());
            allowed.insert(AgentKind(id));
        }
        source->setAccess(allowed, {}, {});
        source->setApproveAgents(allowed);
    }
    ~Bench() { source->stop(); }

    HTTPResponse send(HTTPRequest request) {
        std::promise<HTTPResponse> done;
        source->submit(std::move(request), [&](HTTPResponse r) { done.set_value(std::move(r)); });
        return done.get_future().get();
    }
    std::string push(int sessions) const {
        std::string body = R"({"sessions":[)";
        for (int i = 0; i < sessions; ++i) {
            if (i) body += ",";
            body += R"({"id":"s)" + std::to_string(i) +
                    R"(","title":"Session","activity":"waitingQuestion","question":{"id":"q)" + std::to_string(i) +
                    R"(","questions":[{"text":"Which?","options":[{"label":"a"},{"label":"b"}]}]}})";
        }
        return body + "]}";
    }
};

void BM_SessionUpdate(benchmark::State& state) {
    Bench bench(1);
    int n = 0;
    for (auto _ : state) {
        bench.clock += 0.1;  // within the buckets' refill
        auto reply = bench.send(makeRequest("POST", "/a/v1/adapters/dev.bench.a0/sessions/s1",
                                            R"({"title":"Session )" + std::to_string(++n) + R"(","activity":"thinking"})",
                                            bench.adapterTokens[0]));
        if (reply.status != 200) state.SkipWithError(reply.body.c_str());
    }
}
BENCHMARK(BM_SessionUpdate);

void BM_FullPushWithQuestions(benchmark::State& state) {
    // Each push uses fresh request ids, so each runs on a fresh registration.
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<Bench>(1);
        auto body = bench->push(32);
        bench->clock += 0.1;
        state.ResumeTiming();
        auto reply = bench->send(makeRequest("PUT", "/a/v1/adapters/dev.bench.a0/sessions", body, bench->adapterTokens[0]));
        if (reply.status != 200) state.SkipWithError(reply.body.c_str());
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullPushWithQuestions)->Iterations(200);

void BM_HeartbeatAtTheLimits(benchmark::State& state) {
    // 8 adapters x 32 sessions: a heartbeat renews 32 sessions and publishes all 256.
    Bench bench(8);
    for (int a = 0; a < 8; ++a) {
        bench.clock += 0.1;
        bench.send(makeRequest("PUT", "/a/v1/adapters/dev.bench.a" + std::to_string(a) + "/sessions", bench.push(32),
                               bench.adapterTokens[a]));
    }
    for (auto _ : state) {
        bench.clock += 0.1;
        auto reply = bench.send(makeRequest("POST", "/a/v1/adapters/dev.bench.a0/heartbeat", "", bench.adapterTokens[0]));
        if (reply.status != 204) state.SkipWithError(reply.body.c_str());
    }
}
BENCHMARK(BM_HeartbeatAtTheLimits);

void BM_HeaderChecks(benchmark::State& state) {
    auto request = makeRequest("GET", "/a/v1/info", "", "");
    for (auto _ : state) benchmark::DoNotOptimize(AdapterRequestGuards::guardHead(request.headers, false, 0, true, apiToken));
}
BENCHMARK(BM_HeaderChecks);

using SteadyClock = std::chrono::steady_clock;

// One adapter with a live session whose taps wake its parked poll; each wake acknowledges the
// event before the next poll parks, so the queue never fills.
struct PollBench {
    Bench bench{1, R"(["tap"])"};
    int64_t seen = 0;

    PollBench() {
        bench.clock += 0.1;
        bench.send(makeRequest("POST", "/a/v1/adapters/dev.bench.a0/sessions/s1",
                               R"({"title":"Session","activity":"thinking","ttlSeconds":3600})", bench.adapterTokens[0]));
    }
    std::string pollBody(int wait) const {
        return R"({"after":)" + std::to_string(seen) + R"(,"ack":)" + std::to_string(seen) +
               R"(,"waitSeconds":)" + std::to_string(wait) + "}";
    }
    HTTPRequest poll(int wait) const {
        return makeRequest("POST", "/a/v1/adapters/dev.bench.a0/events", pollBody(wait), bench.adapterTokens[0]);
    }
};

// Event queued -> parked poll answered, on the source's queue: the tap queues the event and the
// poll's reply is built and handed to its closure before tap() returns.
void BM_LongPollWake(benchmark::State& state) {
    PollBench poll;
    for (auto _ : state) {
        poll.bench.clock += 0.1;  // refills the tap and adapter buckets
        std::promise<SteadyClock::time_point> answered;
        int status = 0;
        // Queued ahead of the tap, so the poll is parked when the tap runs.
        poll.bench.source->submit(poll.poll(2), [&](HTTPResponse r) {
            status = r.status;
            answered.set_value(SteadyClock::now());
        });
        auto start = SteadyClock::now();
        poll.bench.source->tap("dev.bench.a0/local/s1");
        auto end = answered.get_future().get();
        if (status != 200) state.SkipWithError("the poll was not answered with its event");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ++poll.seen;
    }
}
// 2000 simulated seconds stay inside the session's lifetime.
BENCHMARK(BM_LongPollWake)->UseManualTime()->Iterations(20000);

// The same wake through the hook server on a Unix socket: from the event queued to the whole
// reply read by the adapter's connection.
void BM_LongPollRoundTripOverSocket(benchmark::State& state) {
    PollBench poll;
    testing::TempFolder dir("vzb");
    const std::string path = dir.string() + "/hooks.sock";
    HookServer::Options options;
    options.labelPrefix = "bench.vazadar";
    options.token = "bench-hook-token";
    options.adapterAPI = poll.bench.source;
    auto server = HookServer::create(options);
    if (!server->listen(path)) {
        state.SkipWithError("listen failed");
        return;
    }
    for (auto _ : state) {
        poll.bench.clock += 0.1;
        auto body = poll.pollBody(2);
        auto client = testing::HookSocketClient::unixSocket(path);
        client.write("POST /a/v1/adapters/dev.bench.a0/events HTTP/1.1\r\nHost: localhost\r\n"
                     "Content-Type: application/json\r\nAuthorization: Bearer " + apiToken +
                     "\r\nX-Vazadar-Adapter-Token: " + poll.bench.adapterTokens[0] +
                     "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Parked once a second poll is refused as pending.
        for (int i = 0; i < 100000; ++i) {
            poll.bench.clock += 0.1;
            if (poll.bench.send(poll.poll(0)).status == 409) break;
        }
        auto start = SteadyClock::now();
        poll.bench.source->tap("dev.bench.a0/local/s1");
        auto reply = client.readToEnd(5);
        auto end = SteadyClock::now();
        if (!reply || testing::statusOf(*reply) != 200) state.SkipWithError("the poll was not answered with its event");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ++poll.seen;
    }
    server->stop();
}
BENCHMARK(BM_LongPollRoundTripOverSocket)->UseManualTime()->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
