#include <benchmark/benchmark.h>

#include <memory>

#include "Vazadar/VazadarApp/Settings/SettingsTransfer.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

// The plan of a document holding a changed value for every setting that travels, against a
// store at its defaults (the import sheet computes it on every redraw).
void BM_SettingsImportPlan(benchmark::State& state) {
    testing::TempFolder folder;
    PreferencesStore store(folder / "preferences.json");
    VazadarSettingsKey::Default::registerIn(store);
    store.registerDefaults(AppPrefs::defaultValues());
    SettingsDocument document(SettingsTransfer::defaultSyncValues(), "1.0", Date{});
    document.categories["look"]["targetFPS"] = 24;
    document.categories["keys"]["textSpeed"] = 30;
    for (size_t i = SettingsDocument::rules().size(); i < SettingsDocument::maximumValues; ++i)
        document.categories["later"]["extra" + std::to_string(i)] = static_cast<double>(i);
    const std::set<SettingsCategory> all(settingsCategoryAllCases.begin(), settingsCategoryAllCases.end());
    for (auto _ : state) {
        auto plan = settingsChanges(document, all, store);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_SettingsImportPlan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
