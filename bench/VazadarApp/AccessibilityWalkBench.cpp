#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/SessionFocus/KimiCodeSessionFocus.hpp"
#include "tests/VazadarApp/SessionFocus/FakeAccessibility.hpp"

using namespace vazadar;

namespace {

// An app whose sessions sidebar comes after about 4,000 other elements, so one focus attempt
// reads close to its limit of 4,096 elements.
std::shared_ptr<testing::FakeAccessibility> wideApp() {
    auto app = std::make_shared<testing::FakeAccessibility>();
    int window = app->add(0, {.role = "AXWindow"});
    for (int g = 0; g < 31; ++g) {
        int group = app->add(window, {.role = "AXGroup"});
        for (int i = 0; i < 128; ++i) app->add(group, {.role = "AXStaticText", .value = "text"});
    }
    int sidebar = app->add(window, {.role = "AXGroup", .domClasses = std::vector<std::string>{"sessions"}});
    for (int r = 0; r < 20; ++r) {
        int row = app->addPressable(sidebar, {.role = "AXGroup", .domClasses = std::vector<std::string>{"se"}});
        app->add(row, {.role = "AXStaticText", .value = "Session " + std::to_string(r)});
    }
    return app;
}

void BudgetedWalkOf4096Elements(benchmark::State& state) {
    auto app = wideApp();
    for (auto _ : state) {
        ZCodeAccessibilityTree tree(app, true);
        auto budget = ZCodeFocusBudget::startingNow(60.0);
        auto outcome = KimiCodeSessionFocus::focus(app->pid, std::string("Session 19"), std::nullopt, tree, *budget);
        if (outcome != KimiCodeSessionFocus::Outcome::selected) state.SkipWithError("row not selected");
        benchmark::DoNotOptimize(outcome);
        state.counters["elements"] = static_cast<double>(tree.count());
    }
}
BENCHMARK(BudgetedWalkOf4096Elements)->Unit(benchmark::kMillisecond);

}  // namespace
