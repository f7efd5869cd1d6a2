// The Keypad page's still picture of nine keys: eight sessions and the hub, rendered by a new
// key renderer, decoded and laid out as the key composite.
#include <benchmark/benchmark.h>

#include <vector>

#include "Vazadar/VazadarApp/Settings/KeypadPreviewImage.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

void BM_KeypadPreviewImageNineKeys(benchmark::State& state) {
    const SessionActivity activities[] = {SessionActivity::waitingPermission, SessionActivity::thinking,
                                          SessionActivity::tool, SessionActivity::streaming,
                                          SessionActivity::done, SessionActivity::idle,
                                          SessionActivity::waitingQuestion, SessionActivity::compacting};
    std::vector<SessionSnapshot> sessions;
    for (int i = 0; i < 8; ++i) sessions.push_back(testing::session("bench-" + std::to_string(i), i, activities[i]));
    for (auto _ : state) {
        auto image = keypadPreviewImage(sessions, Appearance::standard());
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_KeypadPreviewImageNineKeys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vazadar
