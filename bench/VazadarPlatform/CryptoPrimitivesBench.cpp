#include <benchmark/benchmark.h>

#include <string>

#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Crypto/X25519Key.hpp"

namespace vazadar {
namespace {

// A signing message the size of a relay request's.
const std::string message = "vazadar-relay/1\nPOST\n/v1/env\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n1734480000\n0011223344556677";

void BM_Ed25519Sign(benchmark::State& state) {
    auto key = Ed25519Key::generate();
    for (auto _ : state) {
        auto signature = key->sign(message);
        if (!signature) state.SkipWithError("sign failed");
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(BM_Ed25519Sign)->Unit(benchmark::kMicrosecond);

void BM_Ed25519Verify(benchmark::State& state) {
    auto key = Ed25519Key::generate();
    const std::string signature = *key->sign(message);
    for (auto _ : state) {
        bool valid = Ed25519Key::verify(key->publicKey(), message, signature);
        if (!valid) state.SkipWithError("verify failed");
        benchmark::DoNotOptimize(valid);
    }
}
BENCHMARK(BM_Ed25519Verify)->Unit(benchmark::kMicrosecond);

void BM_X25519Agreement(benchmark::State& state) {
    auto mine = X25519Key::generate();
    auto theirs = X25519Key::generate();
    for (auto _ : state) {
        auto shared = mine->agree(theirs->publicKey());
        if (!shared) state.SkipWithError("agreement failed");
        benchmark::DoNotOptimize(shared);
    }
}
BENCHMARK(BM_X25519Agreement)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
