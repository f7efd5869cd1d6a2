// A settings page column of 40 rows (title, caption and a switch) laid out at a wide and a
// narrow width: side by side, then stacked.
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

// The page column's card of rows (the card's own stack lays them out).
std::unique_ptr<Card> pageOf40Rows() {
    auto card = std::make_unique<Card>(0);
    for (int i = 0; i < 40; ++i) {
        auto* row = new Row(QStringLiteral("Setting number %1").arg(i),
                            QStringLiteral("What this setting changes, in a caption long enough to wrap."));
        row->addTrailing(new SettingsSwitch(QStringLiteral("Setting"), i % 2 == 0));
        card->add(row);
    }
    return card;
}

void BM_SettingsPageLayout(benchmark::State& state) {
    testing::qtTestApplication();
    auto page = pageOf40Rows();
    // Shown off screen, so each resize lays out every row at once.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    const int widths[] = {760, 300};
    size_t turn = 0;
    for (auto _ : state) {
        const int width = widths[turn++ % 2];
        const int height = page->stack()->totalHeightForWidth(width);
        page->resize(width, height);
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_SettingsPageLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
