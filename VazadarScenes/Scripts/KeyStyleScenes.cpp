#include "VazadarScenes/Scripts/KeyStyleScenes.hpp"

#include <memory>

#include "VazadarScenes/Scripts/CharacterLoopFit.hpp"
#include "VazadarScenes/Scripts/StateScenes.hpp"

namespace vazadar {

namespace {

using A = SessionActivity;

constexpr double keyStyleCycle = 12.0;

std::shared_ptr<const std::vector<KeyStyleRow>> sharedKeyStyleRows() {
    static const auto rows = [] {
        const std::string apiDetail = "local \u00b7 api-server";
        const std::string overloaded = "API error: 529 overloaded";
        const std::string menuDone = "Updated the menu layout.";
        const std::string simulatorQuestion = "Select iOS simulator target?";
        const std::string compaction = "auto  96k -> 8k tokens";
        return std::make_shared<const std::vector<KeyStyleRow>>(std::vector<KeyStyleRow>{
            {AgentKind::claudeCode,
             "api-server",
             {{.start = 0, .activity = A::thinking, .detail = apiDetail},
              {.start = 3, .activity = A::tool, .tool = "Edit  src/routes.ts"},
              {.start = 6, .activity = A::waitingPermission, .detail = "Bash  npm test"},
              {.start = 10, .activity = A::thinking, .detail = apiDetail}}},
            {AgentKind::codex,
             "billing-worker",
             {{.start = 0, .activity = A::idle},
              {.start = 4,
               .activity = A::streaming,
               .message = "Optimized inverted index lookup. Postings now load lazily per shard, so a cold query "
                          "touches two files instead of nine. Rebuilt the trigram table and reran the benchmark: p95 "
                          "dropped from 41 ms to 12 ms on the sample corpus."},
              {.start = 7, .activity = A::done, .message = "All 24 test suites passed."},
              {.start = 11, .activity = A::idle}}},
            {AgentKind::claudeCode,
             "docs-site",
             {{.start = 0, .activity = A::starting},
              {.start = 2, .activity = A::tool, .tool = "Edit  src/pages/index.tsx"},
              {.start = 5, .activity = A::error, .detail = overloaded},
              {.start = 9, .activity = A::starting}}},
            {AgentKind::antigravity,
             "menu-layout",
             {{.start = 0, .activity = A::done, .message = menuDone},
              {.start = 3, .activity = A::compacting, .detail = "auto  148k -> 12k tokens"},
              {.start = 6, .activity = A::thinking, .detail = "checking breakpoints"},
              {.start = 9, .activity = A::done, .message = menuDone}}},
            {AgentKind::claudeCode,
             "mobile-app",
             {{.start = 0, .activity = A::waitingQuestion, .detail = simulatorQuestion},
              {.start = 4, .activity = A::thinking, .detail = "compare simulator targets"},
              {.start = 8, .activity = A::offline},
              {.start = 11, .activity = A::waitingQuestion, .detail = simulatorQuestion}}},
            {AgentKind::codex,
             "cache-proxy",
             {{.start = 0, .activity = A::idle},
              {.start = 5, .activity = A::tool, .tool = "Read  src/cache.ts"},
              {.start = 9, .activity = A::idle}}},
            {AgentKind::claudeCode,
             "analytics-pipeline",
             {{.start = 0, .activity = A::compacting, .detail = compaction},
              {.start = 4,
               .activity = A::streaming,
               .message = "Merged the shard writer and the compactor into one pass. Segments now flush at 64 MB, and "
                          "the merge policy keeps at most eight live segments per shard."},
              {.start = 8, .activity = A::thinking, .detail = "rollup by week"},
              {.start = 11, .activity = A::compacting, .detail = compaction}}},
            {AgentKind::codex,
             "queue-consumer",
             {{.start = 0, .activity = A::error, .detail = overloaded},
              {.start = 2, .activity = A::done, .message = "18 tests passed"},
              {.start = 7, .activity = A::tool, .tool = "Bash  npm test"},
              {.start = 10, .activity = A::error, .detail = overloaded}}},
        });
    }();
    return rows;
}

}  // namespace

std::vector<KeyStyleRow> keyStyleSessionRows() { return *sharedKeyStyleRows(); }

Scene keyStylesScene(KeypadTheme theme, SiteMatte matte) {
    const auto rows = sharedKeyStyleRows();
    Scene scene = Scene::make({
        .name = "key-styles-" + std::string(toString(theme)) + "-101-" + std::string(toString(matte)),
        .framing = Framing::pad,
        .duration = keyStyleCycle,
        .loop = LoopKind::crossfade,
        .poster = int64_t{195},
        .warmup = 1.0,
        .textHidden = false,
        .sessions = Scene::SessionsAt(
            [rows](double t) { return keyStyleSessions(*rows, keyStyleCycle, t, KeyStyleIDs{"ks", 1}); }),
        .mode = gridAtAllTimes(),
    });
    scene.holdsScriptedPositions = true;
    scene.theme = theme;
    return scene;
}

std::optional<Scene> themedStateScene(std::string_view stateSceneName, std::string name, KeypadTheme theme) {
    const auto activity = stateSceneActivity(stateSceneName);
    if (!activity) return std::nullopt;
    for (const Scene& base : stateScenes()) {
        if (base.name != stateSceneName) continue;
        const CharacterLoopFit fit = characterLoopFit(base, characterLoopPeriod(theme, *activity));
        Scene scene = base;
        scene.name = std::move(name);
        scene.duration = fit.duration;
        scene.loop = fit.loop;
        scene.ordersSessionsInScene = false;
        scene.labelTime.reset();
        scene.theme = theme;
        scene.pressGate.reset();
        return scene;
    }
    return std::nullopt;
}

}  // namespace vazadar
