#include "VazadarScenes/Scripts/GridScenes.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "VazadarScenes/Scripts/DemoSessionRow.hpp"

namespace vazadar {

namespace {

using A = SessionActivity;

struct ToolKindsRow {
    std::string_view title;
    std::string_view toolLabel;
};

constexpr std::array<ToolKindsRow, 8> toolKindsRows{{
    {"api-server", "Read  src/routes.ts"},
    {"docs-site", "Edit  src/routes.ts"},
    {"billing-worker", "Bash  npm test"},
    {"search-indexer", "Grep  login"},
    {"infra-gateway", "WebFetch  docs"},
    {"vazadar-app", "Task  review routes"},
    {"mobile-app", "Write  tests/auth.ts"},
    {"cache-proxy", "Other  inspect"},
}};

std::vector<SessionSnapshot> toolKindsSessions(double) {
    std::vector<SessionSnapshot> out;
    out.reserve(toolKindsRows.size());
    for (size_t i = 0; i < toolKindsRows.size(); ++i)
        out.push_back(toolKindsSession(static_cast<int64_t>(i), std::string(toolKindsRows[i].title),
                                       std::string(toolKindsRows[i].toolLabel)));
    return out;
}

std::vector<SessionSnapshot> gridOrderV2Sessions(double t) {
    const bool g1Done = t >= 3.0;
    const bool g3Asks = t >= 2.0;
    return demoSnapshots({
        {.id = "g0",
         .agent = AgentKind::claudeCode,
         .title = "infra-gateway",
         .activity = A::waitingPermission,
         .since = -5,
         .statusDetail = "Bash  npm test"},
        {.id = "g1",
         .agent = AgentKind::codex,
         .title = "api-server",
         .activity = g1Done ? A::done : A::tool,
         .since = g1Done ? 3.0 : -10.0,
         .toolLabel = g1Done ? std::nullopt : std::optional<std::string>("Edit  src/routes.ts"),
         .messageText = g1Done ? std::optional<std::string>("Route tests passed") : std::nullopt},
        {.id = "g2",
         .agent = AgentKind::zcode,
         .title = "billing-worker",
         .activity = A::done,
         .since = -1,
         .messageText = "Tests passed"},
        {.id = "g3",
         .agent = AgentKind::claudeCode,
         .title = "mobile-app",
         .activity = g3Asks ? A::waitingQuestion : A::idle,
         .since = g3Asks ? 2.0 : -30.0,
         .statusDetail = g3Asks ? std::optional<std::string>("Which database?") : std::nullopt},
        {.id = "g4", .agent = AgentKind::codex, .title = "cache-proxy", .activity = A::idle, .since = -40},
        {.id = "g5", .agent = AgentKind::zcode, .title = "analytics-pipeline", .activity = A::thinking, .since = -15},
    });
}

}  // namespace

SessionSnapshot toolKindsSession(int64_t index, std::string title, std::optional<std::string> toolLabel) {
    return DemoSessionRow{.id = "kind-" + std::to_string(index),
                          .agent = AgentKind::claudeCode,
                          .title = std::move(title),
                          .activity = A::tool,
                          .since = -20,
                          .toolLabel = std::move(toolLabel),
                          .slot = index}
        .snapshot();
}

Scene toolKindsScene() {
    static const Scene scene = Scene::make({
        .name = "tool-kinds",
        .framing = Framing::pad,
        .duration = 12.0,
        .loop = LoopKind::crossfade,
        .poster = int64_t{45},
        .warmup = 1.0,
        .textHidden = false,
        .sessions = Scene::SessionsAt(toolKindsSessions),
        .mode = gridAtAllTimes(),
    });
    return scene;
}

Scene gridOrderV2Scene() {
    static const Scene scene = Scene::make({
        .name = "grid-order-v2",
        .framing = Framing::pad,
        .duration = 10.0,
        .loop = LoopKind::crossfade,
        .poster = int64_t{90},
        .warmup = 1.0,
        .textHidden = false,
        .sessions = Scene::SessionsAt(gridOrderV2Sessions),
        .mode = gridAtAllTimes(),
    });
    return scene;
}

}  // namespace vazadar
