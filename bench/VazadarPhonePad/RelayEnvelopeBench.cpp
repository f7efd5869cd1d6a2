#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayCounterStore.hpp"
#include "VazadarPhonePad/Relay/RelayEnvelopeCipher.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

struct Route {
    RelayStaticKeyPair mac = *RelayStaticKeyPair::generate();
    RelayStaticKeyPair phone = *RelayStaticKeyPair::generate();
    std::string routeId = *RelayCoding::randomBytes(16);
    std::string ca = *RelayCoding::randomBytes(8);
    RelayRouteContext macSide = *RelayRouteContext::make(routeId, mac.publicKeyRaw(), phone.publicKeyRaw(), mac);
};

std::string plaintextOf(size_t size) {
    std::string text = R"({"text":")";
    text.append(size - text.size() - 2, 'x');
    return text + "\"}";
}

// A Mac message to the phone: a fresh ephemeral, the key schedule, padding and the cipher.
void BM_Seal(benchmark::State& state) {
    Route route;
    const std::string plaintext = plaintextOf(static_cast<size_t>(state.range(0)));
    const std::string eid = *RelayCoding::randomBytes(16), nonce = *RelayCoding::randomBytes(12);
    for (auto _ : state) {
        auto sealed = RelayEnvelopeCipher::seal(RelayDirection::macToPhone, route.routeId, eid, route.ca, route.mac.publicKeyRaw(),
                                                route.phone.publicKeyRaw(), route.mac, *RelayEphemeralKey::make(), std::nullopt, 1767225600000,
                                                nonce, plaintext, false);
        if (!sealed) state.SkipWithError("seal failed");
        benchmark::DoNotOptimize(sealed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Seal)->Arg(1024)->Arg(RelayConstants::maxPlaintextBytes)->Unit(benchmark::kMicrosecond);

// A message the phone started, opened by the Mac from the received bytes.
void BM_Open(benchmark::State& state) {
    Route route;
    auto sealed = RelayEnvelopeCipher::seal(RelayDirection::phoneToMacInitiated, route.routeId, *RelayCoding::randomBytes(16), route.ca,
                                            route.mac.publicKeyRaw(), route.phone.publicKeyRaw(), route.phone, *RelayEphemeralKey::make(),
                                            std::nullopt, 1767225600000, *RelayCoding::randomBytes(12),
                                            plaintextOf(static_cast<size_t>(state.range(0))), false);
    const RelayOpenPolicy policy{std::nullopt, std::nullopt, RelayConstants::maxClockSkewMs, std::nullopt, false, false, false};
    for (auto _ : state) {
        auto opened = RelayEnvelopeCipher::openData(sealed->wireJson, RelayDirection::phoneToMacInitiated, route.macSide, nullptr, nullptr, policy);
        if (!opened) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Open)->Arg(1024)->Arg(RelayConstants::maxPlaintextBytes)->Unit(benchmark::kMicrosecond);

// One reservation: both locks, a read, an atomic write with fsync of the file and its folder.
void BM_ReserveSendCounter(benchmark::State& state) {
    testing::TempFolder folder("relay-bench");
    auto store = *RelayCounterStore::open(folder.path());
    const std::string routeId = *RelayCoding::randomBytes(16);
    for (auto _ : state) {
        auto counter = store->reserveSendCounter(routeId);
        if (!counter) state.SkipWithError("reserve failed");
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_ReserveSendCounter)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
