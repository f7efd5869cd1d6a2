// The installer check over a 128 MiB file (SHA-256 in 1 MiB chunks; report bytes per second)
// and the signature check of one status envelope.
#include <benchmark/benchmark.h>

#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Crypto/SHA256Hasher.hpp"
#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Release/UpdateRelease.hpp"
#include "VazadarUpdates/Status/BetaStatusCodec.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

void BM_VerifyInstaller128MiB(benchmark::State& state) {
    testing::TempFolder folder("vz-bench-installer");
    const std::string chunk(UpdateRelease::chunkBytes, 'i');
    SHA256Hasher hasher;
    std::string bytes;
    bytes.reserve(UpdateRelease::maximumSize);
    for (int64_t i = 0; i < UpdateRelease::maximumSize / static_cast<int64_t>(chunk.size()); ++i) bytes += chunk;
    hasher.update(bytes);
    testing::writeFile(folder / "installer", bytes);
    const UpdateRelease release{"1.4.0", URL::literal("https://x/Vazadar-1.4.0.tar.gz"), lowercaseHex(*hasher.finish()),
                                UpdateRelease::maximumSize};
    for (auto _ : state) {
        auto verified = release.verifyInstaller(folder / "installer");
        if (!verified) state.SkipWithError("verification failed");
    }
    state.SetBytesProcessed(state.iterations() * UpdateRelease::maximumSize);
}
BENCHMARK(BM_VerifyInstaller128MiB)->Unit(benchmark::kMillisecond);

void BM_DecodeSignedEnvelope(benchmark::State& state) {
    const auto key = *Ed25519Key::generate();
    BetaStatusDocument document;
    document.channel = "beta";
    document.issuedAt = 1797552000;
    document.downloadURL = UpdateChannel::installerURLPrefix() + "1.4.0.tar.gz";
    document.releaseSHA256 = std::string(64, 'a');
    document.releaseSize = 1024;
    document.message = std::string(2000, 'n');
    const auto envelope = *BetaStatusCodec::sign(document, key);
    for (auto _ : state) benchmark::DoNotOptimize(BetaStatusCodec::decode(envelope, key.publicKey()));
}
BENCHMARK(BM_DecodeSignedEnvelope);

}  // namespace
}  // namespace vazadar
