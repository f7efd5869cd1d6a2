#include <benchmark/benchmark.h>

#include <string>

#include "VazadarSync/Settings/SettingsDocument.hpp"

namespace vazadar {
namespace {

// A document at the value limit: a value for every rule, the rest under keys and a category
// this version does not know.
std::string fullDocument() {
    SettingsDocument::Values values;
    for (const auto& rule : SettingsDocument::rules()) {
        switch (rule.kind.kind) {
            case SettingsDocument::RuleKind::Case::number: values[rule.storeKey] = rule.kind.maximum; break;
            case SettingsDocument::RuleKind::Case::integer: values[rule.storeKey] = rule.kind.integerMinimum; break;
            case SettingsDocument::RuleKind::Case::choice: values[rule.storeKey] = *rule.kind.choices.begin(); break;
            case SettingsDocument::RuleKind::Case::boolean: values[rule.storeKey] = true; break;
            case SettingsDocument::RuleKind::Case::theme: values[rule.storeKey] = "frosted"; break;
            case SettingsDocument::RuleKind::Case::hues:
                values[rule.storeKey] = JSONValue(JSONValue::Object{{"codex", 120.5}, {"claude-code", 20}});
                break;
            case SettingsDocument::RuleKind::Case::builtIns:
                values[rule.storeKey] = JSONValue(JSONValue::Array{"zcode", "codex", "codex"});
                break;
            case SettingsDocument::RuleKind::Case::stateColours:
                values[rule.storeKey] = JSONValue(JSONValue::Object{{"done", "#33AA55"}, {"waiting", "#ffcc00"}});
                break;
        }
    }
    SettingsDocument document(values, "1.0", Date{});
    for (size_t i = SettingsDocument::rules().size(); i < SettingsDocument::maximumValues; ++i)
        document.categories[i % 2 ? "look" : "later"]["extra" + std::to_string(i)] = static_cast<double>(i);
    return document.encoded().value_or(std::string{});
}

void BM_SettingsDocumentReadValidated(benchmark::State& state) {
    const std::string bytes = fullDocument();
    const std::set<SettingsCategory> all(settingsCategoryAllCases.begin(), settingsCategoryAllCases.end());
    for (auto _ : state) {
        auto document = SettingsDocument::read(bytes);
        if (!document) {
            state.SkipWithError("read failed");
            break;
        }
        auto validated = document->validated(all);
        benchmark::DoNotOptimize(validated);
    }
}
BENCHMARK(BM_SettingsDocumentReadValidated)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
