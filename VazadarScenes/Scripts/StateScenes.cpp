#include "VazadarScenes/Scripts/StateScenes.hpp"

#include <array>
#include <memory>

#include "VazadarScenes/Scripts/DemoSessionRow.hpp"

namespace vazadar {

namespace {

using A = SessionActivity;

struct StateRow {
    std::string_view name;
    double duration;
    LoopKind loop;
    int64_t poster;
    A activity;
    double since;
    std::optional<std::string_view> tool;
    std::optional<std::string_view> detail;
    std::optional<std::string_view> message;
};

constexpr auto none = std::nullopt;

constexpr std::array<StateRow, 10> stateRows{{
    {"state-permission", 1.6, LoopKind::exact, 16, A::waitingPermission, -12, none, "Bash  npm run migrate:up", none},
    {"state-question", 2.0, LoopKind::exact, 8, A::waitingQuestion, -12, none, "Overwrite existing config?", none},
    {"state-error", 3.7, LoopKind::crossfade, 20, A::error, -12, none, "API error: 529 overloaded", none},
    {"state-tool", 5.2, LoopKind::crossfade, 18, A::tool, -12, "Bash  npm run build", none, none},
    {"state-streaming", 3.0, LoopKind::crossfade, 45, A::streaming, -1, none, none,
     "Added idempotency key to charge request payload."},
    {"state-thinking", 3.2, LoopKind::crossfade, 24, A::thinking, -12, none, "evaluating query parser", none},
    {"state-compacting", 2.4, LoopKind::exact, 36, A::compacting, -12, none, "auto", none},
    {"state-done", 8.0, LoopKind::exact, 12, A::done, -12, none, none, "18 tests passed"},
    {"state-idle", 6.0, LoopKind::crossfade, 45, A::idle, -12, none, none, none},
    {"state-offline", 1.0, LoopKind::exact, 0, A::offline, -12, none, none, none},
}};

std::optional<std::string> text(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    return std::string(*value);
}

Scene stateScene(const StateRow& row) {
    // The callback's captured context: the row's values, shared by every copy of the scene.
    struct Context {
        std::string id;
        A activity;
        double since;
        std::optional<std::string> tool, detail, message;
    };
    const auto context = std::make_shared<const Context>(
        Context{std::string(row.name), row.activity, row.since, text(row.tool), text(row.detail), text(row.message)});
    return Scene::make({
        .name = std::string(row.name),
        .framing = Framing::orbCrop,
        .duration = row.duration,
        .loop = row.loop,
        .poster = row.poster,
        .warmup = 1.0,
        .textHidden = true,
        .sessions = Scene::SessionsAt([context](double) {
            return stateSceneSession(context->id, context->activity, context->since, context->tool, context->detail,
                                     context->message);
        }),
        .mode = gridAtAllTimes(),
    });
}

}  // namespace

std::vector<Scene> stateScenes() {
    static const std::vector<Scene> scenes = [] {
        std::vector<Scene> out;
        out.reserve(stateRows.size());
        for (const auto& row : stateRows) out.push_back(stateScene(row));
        return out;
    }();
    return scenes;
}

std::optional<SessionActivity> stateSceneActivity(std::string_view sceneName) {
    for (const auto& row : stateRows)
        if (row.name == sceneName) return row.activity;
    return std::nullopt;
}

std::vector<SessionSnapshot> stateSceneSession(const std::string& id, SessionActivity activity, double since,
                                               std::optional<std::string> tool, std::optional<std::string> detail,
                                               std::optional<std::string> message) {
    return {DemoSessionRow{.id = "s-" + id,
                           .agent = AgentKind::claudeCode,
                           .title = "api-server",
                           .activity = activity,
                           .since = since,
                           .toolLabel = std::move(tool),
                           .statusDetail = std::move(detail),
                           .messageText = std::move(message),
                           .slot = 0}
                .snapshot()};
}

}  // namespace vazadar
