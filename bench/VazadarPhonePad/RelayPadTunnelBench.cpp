#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "VazadarPhonePad/Relay/RelayPadTunnel.hpp"
#include "VazadarPhonePad/Trust/PadIdentity.hpp"
#include "tests/support/RelayTunnelPhone.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

// A tunnel after its hand-shake, with the phone that opened it.
struct Tunnel {
    testing::TempFolder folder{"tunnel-bench"};
    testing::RelayTunnelPhone phone;
    std::shared_ptr<RelayPadTunnel> tunnel;

    Tunnel() {
        auto identity = PadIdentity::loadOrCreate(folder.path());
        if (!identity) std::abort();
        tunnel = *RelayPadTunnel::make("tunnel", "mac", "phone", phone.edPub(), **identity);
        auto init = phone.init("tunnel", "mac", (*identity)->fingerprint(), "phone");
        auto accept = tunnel->deriveKeys({init.ep, init.nonce, init.sig});
        if (!accept || !phone.accept(accept->ep, accept->nonce, accept->cert, accept->sig)) std::abort();
    }
};

// One record towards the phone: sequence reservation, ChaCha20-Poly1305 and base64.
void BM_TunnelSeal(benchmark::State& state) {
    Tunnel t;
    const std::string plaintext(static_cast<size_t>(state.range(0)), 'p');
    for (auto _ : state) {
        auto sealed = t.tunnel->seal(plaintext);
        if (!sealed) state.SkipWithError("seal failed");
        benchmark::DoNotOptimize(sealed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TunnelSeal)->Arg(4096)->Arg(262144)->Unit(benchmark::kMicrosecond);

// One record from the phone: base64 decode, the sequence check and the authenticated open.
void BM_TunnelOpen(benchmark::State& state) {
    Tunnel t;
    const std::string plaintext(static_cast<size_t>(state.range(0)), 'p');
    uint64_t seq = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto record = t.phone.seal(plaintext);
        state.ResumeTiming();
        auto opened = t.tunnel->open(seq++, record.ct);
        if (!opened) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TunnelOpen)->Arg(4096)->Arg(262144)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
