// One trivial request through the services socket, the server queue and the core runtime and
// back (p50 and p99), alone and with ten more clients polling once a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "VazadarServiceHost/Server/ServicesServer.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
using Clock = std::chrono::steady_clock;

constexpr const char* script = R"JS(
globalThis.VazadarCore = {
  dispatch(peer, request) { return { jsonrpc: "2.0", id: request.id, result: { ok: true } }; },
  wake() { return null; },
  closeConnection() { return null; },
};
)JS";
constexpr const char* version = "1.0.0";

struct Helper {
    testing::TempFolder temp{"vzs-bench"};
    std::shared_ptr<CoreRuntime> runtime;
    std::shared_ptr<RegistrationStore> store;
    std::shared_ptr<ServicesServer> server;
    Registration registration;
    std::string error;

    Helper() {
        testing::writeFile(temp / "vazadar-core.js", script);
        auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db");
        if (!made) {
            error = CoreRuntime::describe(made.error());
            return;
        }
        runtime = std::move(*made);
        auto opened = RegistrationStore::open(temp / "registrations");
        if (!opened) {
            error = opened.error().description();
            return;
        }
        store = std::make_shared<RegistrationStore>(std::move(*opened));
        registration = *store->create({"native"});
        ServicesServer::Settings settings;
        settings.socketPath = (temp / "vazadar.sock").string();
        settings.registrations = store;
        settings.productVersion = version;
        settings.dispatcher = std::make_shared<CoreDispatcher>(runtime, store, "/home/bench", version, nullptr);
        auto listening = ServicesServer::create(std::move(settings));
        if (!listening) {
            error = listening.error().description();
            return;
        }
        server = std::move(*listening);
    }

    std::unique_ptr<testing::HookSocketClient> client() {
        auto connection = std::make_unique<testing::HookSocketClient>(testing::HookSocketClient::unixSocket(server->socketPath()));
        JSONValue::Object hello{{"type", JSONValue("hello")},
                                {"registration", JSONValue(registration.id)},
                                {"secret", JSONValue(registration.secret)},
                                {"protocol", JSONValue(1)},
                                {"productVersion", JSONValue(version)}};
        connection->writeLine(*JSONValue(std::move(hello)).sortedJSONData());
        if (!connection->readLine()) return nullptr;
        return connection;
    }
};

std::string request(int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping","params":{}})"; }

// Ten clients, each asking once a second from a staggered start, until stopped.
class Pollers {
public:
    explicit Pollers(Helper& helper) {
        for (int i = 0; i < 10; ++i) {
            std::shared_ptr<testing::HookSocketClient> client = helper.client();
            threads_.emplace_back([this, i, client] {
                auto next = Clock::now() + std::chrono::milliseconds(100 * i);
                int id = 0;
                std::unique_lock lock(mutex_);
                while (!changed_.wait_until(lock, next, [&] { return stopped_; })) {
                    lock.unlock();
                    client->writeLine(request(++id));
                    client->readLine();
                    polls_.fetch_add(1);
                    next += std::chrono::seconds(1);
                    lock.lock();
                }
            });
        }
    }
    ~Pollers() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    int polls() const { return polls_.load(); }

private:
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    std::atomic<int> polls_{0};
};

void roundTrips(benchmark::State& state, bool withPollers) {
    Helper helper;
    if (!helper.server) return state.SkipWithError(helper.error.c_str());
    auto client = helper.client();
    if (!client) return state.SkipWithError("the hand-shake failed");
    std::unique_ptr<Pollers> pollers;
    if (withPollers) pollers = std::make_unique<Pollers>(helper);
    std::vector<double> samples;
    int id = 0;
    for (auto _ : state) {
        const std::string line = request(++id);
        const auto start = Clock::now();
        client->writeLine(line);
        auto reply = client->readLine();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!reply) return state.SkipWithError("no reply");
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        // Spread the requests over a few seconds so the pollers' requests fall among them.
        if (withPollers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))]; };
    state.counters["p50_us"] = at(0.5) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
    if (pollers) state.counters["polls"] = pollers->polls();
}

void BM_ServicesRoundTrip(benchmark::State& state) { roundTrips(state, false); }
BENCHMARK(BM_ServicesRoundTrip)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

void BM_ServicesRoundTripWithPollers(benchmark::State& state) { roundTrips(state, true); }
BENCHMARK(BM_ServicesRoundTripWithPollers)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
