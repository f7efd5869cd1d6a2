// Manifest verification (warm) and the in-process copy of a 200 MB install tree of 5,000
// files.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Files/TreeCopy.hpp"
#include "VazadarUpdates/Identity/CodeManifest.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

struct Tree {
    testing::TempFolder folder{"vz-bench-tree"};
    fs::path root = folder / "Vazadar";
    Ed25519Key key = *Ed25519Key::generate();

    Tree() {
        const std::string bytes(40000, 'b');
        for (int i = 0; i < 5000; ++i) testing::writeFile(root / "share" / std::to_string(i % 50) / (std::to_string(i) + ".bin"), bytes);
        testing::writeFile(root / "META" / "app.json", R"({"identifier":"com.vazadar.app","version":"1.4.0"})");
        (void)CodeManifest::sign(root, key);
    }
};

Tree& tree() {
    static Tree shared;
    return shared;
}

void BM_VerifyManifest200MB(benchmark::State& state) {
    auto& t = tree();
    for (auto _ : state)
        if (!CodeManifest::verify(t.root, t.key.publicKey())) state.SkipWithError("verification failed");
    state.SetBytesProcessed(state.iterations() * 5000 * 40000);
}
BENCHMARK(BM_VerifyManifest200MB)->Unit(benchmark::kMillisecond);

void BM_CopyTree200MB(benchmark::State& state) {
    auto& t = tree();
    int round = 0;
    for (auto _ : state) {
        const fs::path copy = t.folder / ("copy-" + std::to_string(round++));
        if (!copyTree(t.root, copy)) state.SkipWithError("copy failed");
        state.PauseTiming();
        fs::remove_all(copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 5000 * 40000);
}
BENCHMARK(BM_CopyTree200MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vazadar
