#include "VazadarScenes/Scripts/HeroScenes.hpp"

#include <memory>
#include <string>
#include <vector>

#include "VazadarDemoTimeline/HeroMotionTimeline.hpp"
#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/DemoSessionRow.hpp"
#include "VazadarScenes/Scripts/HeroMotionSnapshot.hpp"

namespace vazadar {

namespace {

using A = SessionActivity;

std::vector<SessionSnapshot> heroMotionSessions(const HeroMotionTimeline::Streams& streams, double t) {
    const auto frame = HeroMotionTimeline::frame(t, streams);
    std::vector<SessionSnapshot> out;
    out.reserve(frame.order.size());
    for (size_t slot = 0; slot < frame.order.size(); ++slot) {
        const auto& row = frame.sessions[static_cast<size_t>(frame.order[slot])];
        out.push_back(heroMotionSnapshot(row, static_cast<int64_t>(slot)));
    }
    return out;
}

std::vector<SessionSnapshot> heroMixedPadSessions(double t) {
    const bool rerun = t >= 2.5;
    return demoSnapshots({
        {.id = "h0",
         .agent = AgentKind::claudeCode,
         .title = "design-system",
         .activity = A::thinking,
         .since = -150,
         .statusDetail = "local \u00b7 design-system"},
        {.id = "h1",
         .agent = AgentKind::codex,
         .title = "billing-worker",
         .activity = A::waitingPermission,
         .since = -75,
         .statusDetail = "Bash  docker compose up -d"},
        {.id = "h2",
         .agent = AgentKind::claudeCode,
         .title = "docs-site",
         .activity = A::tool,
         .since = rerun ? 2.5 : -130.0,
         .toolLabel = rerun ? "Bash  npm test" : "Edit  src/pages/index.tsx"},
        {.id = "h3",
         .agent = AgentKind::zcode,
         .title = "search-indexer",
         .activity = A::streaming,
         .since = -1.2,
         .messageText = std::string(heroStreamText)},
        {.id = "h4",
         .agent = AgentKind::claudeCode,
         .title = "mobile-app",
         .activity = A::waitingQuestion,
         .since = -80,
         .statusDetail = "Select iOS simulator target?"},
        {.id = "h5",
         .agent = AgentKind::antigravity,
         .title = "menu-layout",
         .activity = A::done,
         .since = -140,
         .messageText = "Updated the menu layout."},
        {.id = "h6",
         .agent = AgentKind::kimiCode,
         .title = "analytics-pipeline",
         .activity = A::compacting,
         .since = -70,
         .statusDetail = "auto  148k -> 12k tokens"},
        {.id = "h7",
         .agent = AgentKind::claudeCode,
         .title = "queue-consumer",
         .activity = A::error,
         .since = -310,
         .statusDetail = "API error: 529 overloaded"},
    });
}

// The request of hub-first is answered at 4.6 s; from then on its tool runs.
constexpr double hubAnsweredAt = 4.6;

std::vector<SessionSnapshot> keyNineHubSessions(double t) {
    SessionSnapshot first;
    if (t < hubAnsweredAt) {
        first = DemoSessionRow{.id = "hub-first",
                               .agent = AgentKind::claudeCode,
                               .title = "infra-gateway",
                               .activity = A::waitingPermission,
                               .since = -10,
                               .statusDetail = "Bash  npm test",
                               .slot = 0}
                    .snapshot();
        first.pendingApproval = PendingApprovalInfo{
            .requestID = "site-hub-first:approval",
            .toolName = "Bash",
            .commandSummary = "npm test",
            .requestedAt = first.activitySince,
            .maxAgeSeconds = 120,
        };
    } else {
        first = DemoSessionRow{.id = "hub-first",
                               .agent = AgentKind::claudeCode,
                               .title = "infra-gateway",
                               .activity = A::tool,
                               .since = hubAnsweredAt,
                               .toolLabel = "Bash  npm test",
                               .slot = 0}
                    .snapshot();
    }
    return {
        std::move(first),
        DemoSessionRow{.id = "hub-second",
                       .agent = AgentKind::codex,
                       .title = "billing-worker",
                       .activity = A::thinking,
                       .since = -20,
                       .slot = 1}
            .snapshot(),
        DemoSessionRow{.id = "hub-work",
                       .agent = AgentKind::zcode,
                       .title = "docs-site",
                       .activity = A::tool,
                       .since = -30,
                       .toolLabel = "Read  src/routes.ts",
                       .slot = 2}
            .snapshot(),
    };
}

// Idle until the gate, a 0.6 s hold, one second of "allowed", then a full key.
ApprovalKeyState keyNineHubApproval(double t) {
    if (t < 4.0) return ApprovalKeyState(0, std::nullopt);
    if (t < hubAnsweredAt) return ApprovalKeyState((t - 4.0) / 0.6, std::nullopt);
    if (t < 5.6) return ApprovalKeyState(1.0, ApprovalFeedback::allowed);
    return ApprovalKeyState(1.0, std::nullopt);
}

}  // namespace

Scene heroMotionScene() {
    static const Scene scene = [] {
        const auto streams = std::make_shared<const HeroMotionTimeline::Streams>(
            HeroMotionTimeline::Streams{std::string(heroStreamText), std::string(heroStreamText)});
        Scene s = Scene::make({
            .name = "hero-motion",
            .framing = Framing::pad,
            .duration = 60.0,
            .loop = LoopKind::exact,
            .poster = int64_t{60},
            .warmup = 60.0,
            .textHidden = false,
            .sessions = Scene::SessionsAt([streams](double t) { return heroMotionSessions(*streams, t); }),
            .mode = gridAtAllTimes(),
        });
        s.holdsScriptedPositions = true;
        s.loopClockProfile = DemoLoopProfile::hero60_v1;
        return s;
    }();
    return scene;
}

Scene heroMixedPadScene() {
    static const Scene scene = Scene::make({
        .name = "hero-mixed-pad",
        .framing = Framing::pad,
        .duration = 8.0,
        .loop = LoopKind::crossfade,
        .poster = int64_t{60},
        .warmup = 1.0,
        .textHidden = false,
        .sessions = Scene::SessionsAt(heroMixedPadSessions),
        .mode = gridAtAllTimes(),
    });
    return scene;
}

Scene keyNineHubScene() {
    static const Scene scene = [] {
        const std::string uid = demoSessionUID(AgentKind::claudeCode, "hub-first");
        Scene s = Scene::make({
            .name = "key-nine-hub",
            .framing = Framing::pad,
            .duration = 8.0,
            .loop = LoopKind::crossfade,
            .poster = int64_t{75},
            .warmup = 1.0,
            .textHidden = false,
            .sessions = Scene::SessionsAt(keyNineHubSessions),
            .mode = Scene::ModeAt([uid](double t) { return t >= 2.0 && t < 5.6 ? PadMode::focus(uid) : PadMode::grid(); }),
        });
        s.approval = [](double t) { return std::optional<ApprovalKeyState>(keyNineHubApproval(t)); };
        s.answerAgents = std::unordered_set<AgentKind>{AgentKind::claudeCode};
        s.pressGate = DemoPressGate{.kind = DemoPressGate::Kind::approval, .at = 4.0, .uid = uid};
        return s;
    }();
    return scene;
}

}  // namespace vazadar
