// Phone trust: cleaning a 4 KB label (mixed scripts, marks, controls and fillers), and loading
// the phone pad identity from existing files (made once before timing; target under 20 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "VazadarPhonePad/Trust/PadIdentity.hpp"
#include "VazadarPhonePad/Trust/PhoneLabel.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

std::string noisyLabel(size_t atLeast) {
    const std::string piece = "Ana's iPhone \xE2\x80\xAE"                  // U+202E
                              "e\xCC\x81\xCC\x81\xCC\x81"                // e + three U+0301
                              "\xE3\x85\xA4\t\n"                          // U+3164, tab, line feed
                              "\xE6\x89\x8B\xE6\xA9\x9F \xF0\x9F\x93\xB1";  // 手機 📱
    std::string label;
    while (label.size() < atLeast) label += piece;
    return label;
}

void BM_PhoneLabelSanitize(benchmark::State& state) {
    const std::string label = noisyLabel(4096);
    for (auto _ : state) benchmark::DoNotOptimize(PhoneLabel::sanitize(label));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * label.size()));
}
BENCHMARK(BM_PhoneLabelSanitize);

void BM_PadIdentityLoad(benchmark::State& state) {
    testing::TempFolder temp{"vz-identity-bench"};
    if (!PadIdentity::loadOrCreate(temp.path())) {
        state.SkipWithError("the identity could not be made");
        return;
    }
    for (auto _ : state) {
        auto identity = PadIdentity::loadOrCreate(temp.path());
        if (!identity) state.SkipWithError("the identity could not be loaded");
        benchmark::DoNotOptimize(identity);
    }
}
BENCHMARK(BM_PadIdentityLoad)->Unit(benchmark::kMillisecond);

}  // namespace
