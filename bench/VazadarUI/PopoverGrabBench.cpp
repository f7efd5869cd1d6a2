// The popover with nine detail tiles drawn into an image, against a 30 fps frame (33 ms): a
// repaint alone, and a model change followed by a repaint.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverView.hpp"
#include "VazadarContracts/Pad/PopoverFormFactor.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

PadImageRef tile(int width, int height, uint8_t shade) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3));
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(shade + (i / 3) % 61);
    return PadImage::fromRGB(rgb, width, height);
}

PopoverModel nineTiles() {
    PopoverModel model;
    for (int i = 0; i < 9; ++i) {
        SessionSnapshot s;
        s.id = "bench-" + std::to_string(i);
        s.slot = i;
        s.activity = i % 3 ? SessionActivity::thinking : SessionActivity::waitingPermission;
        model.sessions.push_back(s);
    }
    model.tileStyle = PopoverTileStyle::detail;
    model.layout = PopoverLayoutDescriptor{PopoverFormFactor::keypad, 2.0, 1};
    PopoverTileImages images;
    for (int64_t key = 0; key < 9; ++key) {
        const auto [w, h] = tilePixelSize(PopoverFormFactor::keypad, key, 2.0);
        images[key] = tile(static_cast<int>(w), static_cast<int>(h), static_cast<uint8_t>(20 * key));
    }
    model.detailTiles = images;
    return model;
}

PopoverView::Inputs inputs(PopoverModel model) {
    PopoverView::Inputs in;
    in.model = std::move(model);
    in.actions = PopoverActions::inert();
    return in;
}

void BM_NineTilePopoverGrab(benchmark::State& state) {
    PopoverPressRegistry presses;
    PopoverView view(nullptr, presses);
    view.apply(inputs(nineTiles()));
    view.show();
    for (auto _ : state) benchmark::DoNotOptimize(view.grab());
}
BENCHMARK(BM_NineTilePopoverGrab)->Unit(benchmark::kMillisecond);

void BM_NineTilePopoverApplyAndGrab(benchmark::State& state) {
    PopoverPressRegistry presses;
    PopoverView view(nullptr, presses);
    auto model = nineTiles();
    view.apply(inputs(model));
    view.show();
    for (auto _ : state) {
        model.sessions[1].activity = model.sessions[1].activity == SessionActivity::thinking
                                         ? SessionActivity::waitingPermission
                                         : SessionActivity::thinking;
        view.apply(inputs(model));
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_NineTilePopoverApplyAndGrab)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vazadar

int main(int argc, char** argv) {
    vazadar::testing::qtTestApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
