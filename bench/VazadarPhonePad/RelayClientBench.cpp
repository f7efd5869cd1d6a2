#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "VazadarPhonePad/RelayNet/HTTPSRelayHTTPExecutor.hpp"
#include "VazadarPhonePad/RelayNet/RelayClient.hpp"
#include "VazadarPhonePad/RelayNet/SecureRelayWebSocketFactory.hpp"
#include "tests/support/FakeRelay.hpp"
#include "tests/support/TestCertificateAuthority.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::FakeRelay;

struct Rig {
    testing::TestCertificateAuthority authority;
    testing::TestCertificateAuthority::Leaf leaf = authority.issue({"localhost"});
    RelaySigningKeyPair key = *RelaySigningKeyPair::generate();
    FakeRelay relay{leaf, [](const std::string& method, const std::string& path, const std::string& body, const std::string& timestamp,
                             const std::string& nonce, const std::string& signature, const std::string& publicKey) {
                        return RelaySigningKeyPair::verifyRequest(signature, method, path, body, timestamp, nonce, publicKey);
                    }};
    std::shared_ptr<RelayClient> client;

    Rig() {
        RelayClient::Config config;
        config.baseURL = relay.baseURL();
        config.macId = "mac-bench";
        config.http = std::make_shared<HTTPSRelayHTTPExecutor>(HTTPSClient::Options{authority.certificatePEM(), std::nullopt});
        config.webSockets = std::make_shared<SecureRelayWebSocketFactory>(SecureWebSocket::Options{authority.certificatePEM(), std::nullopt});
        client = RelayClient::make(key, std::move(config));
    }
};

// One envelope posted and its result read: a new verified TLS connection each time.
void BM_RelayEnvelopePostRoundTrip(benchmark::State& state) {
    Rig rig;
    auto envelope = *RelayWireEnvelope::make(2, std::string(16, 'r'), std::string(16, 'e'), std::string(8, 'c'), std::string(32, 'p'),
                                             std::nullopt, 1767225600000, 1024, std::string(12, 'n'), std::string(1024, 'x'));
    for (auto _ : state) {
        std::promise<AwayRelaySendResult> result;
        rig.client->send(envelope, [&](AwayRelaySendResult r) { result.set_value(std::move(r)); });
        if (result.get_future().get().kind() != AwayRelaySendResult::Case::accepted) state.SkipWithError("not accepted");
    }
}
BENCHMARK(BM_RelayEnvelopePostRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// 64 tunnel records of 64 KiB with `range(1)` in flight (each further one sent from a
// completion), to a relay that waits `range(0)` ms before reading each message. The most bytes
// the client ever held queued is reported.
void BM_RelayTunnelDataThroughput(benchmark::State& state) {
    Rig rig;
    rig.relay.slowReading(static_cast<int>(state.range(0)));
    rig.client->runLoop();
    if (!testing::waitFor([&] { return rig.client->isReachable(); })) return state.SkipWithError("no socket");
    constexpr int records = 64;
    const std::string ct(64 * 1024, 'z');
    size_t peak = 0;
    for (auto _ : state) {
        std::atomic<size_t> queued{0};
        std::promise<void> finished;
        std::mutex order;
        uint64_t nextSeq = 1;
        std::atomic<int> done{0};
        std::function<void()> next = [&] {
            uint64_t seq;
            {
                std::lock_guard guard(order);
                if (nextSeq > records) return;
                seq = nextSeq++;
                queued += ct.size();
                peak = std::max(peak, queued.load());
            }
            rig.client->tunnelData("t1", seq, ct, [&](bool) {
                queued -= ct.size();
                if (++done == records) return finished.set_value();
                next();
            });
        };
        for (int64_t i = 0; i < state.range(1); ++i) next();
        finished.get_future().get();
    }
    rig.client->stop();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * static_cast<int64_t>(ct.size()));
    state.counters["peak_queued_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_RelayTunnelDataThroughput)->Args({0, 1})->Args({0, 8})->Args({2, 1})->Args({2, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vazadar
