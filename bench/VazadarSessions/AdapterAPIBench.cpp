// Speed of the adapter API on its own queue: one session update through the header checks,
// JSON decode, validation and publish; a full push of 32 sessions with questions; and
// publish() with 8 adapters of 32 sessions each.
#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <string>

#include "VazadarSessions/Sources/Adapter/AdapterRequestGuards.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterSource.hpp"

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
    explicit Bench(int adapters) {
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
                                          R"({"name":"Bench","palette":{"baseHue":200},"capabilities":["questions"]})", ""));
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

}  // namespace

BENCHMARK_MAIN();
