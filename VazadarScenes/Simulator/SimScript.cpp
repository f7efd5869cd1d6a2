#include "VazadarScenes/Simulator/SimScript.hpp"

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/DemoSessionRow.hpp"
#include "VazadarSessions/Layout/SessionRenderOrder.hpp"

namespace vazadar::SimScript {

namespace {

using A = SessionActivity;

constexpr std::string_view migrateLabel = "Bash  npm run db:migrate";
constexpr std::string_view allowMessage = "Migration applied. Three tables updated.";
constexpr std::string_view denyMessage = "Okay, I won't run the migration. Tell me when you want it.";
constexpr std::string_view themeText = "Which theme should the docs use?";

std::string_view answerMessage(bool light) {
    return light ? "Switching the docs to the light theme." : "Switching the docs to the dark theme.";
}

// A after its decision, in slot 0; no pending request.
SessionSnapshot actorA(SessionActivity activity, double since, std::optional<std::string> tool,
                       std::optional<std::string_view> message) {
    return DemoSessionRow{.id = "sim-a",
                          .agent = AgentKind::claudeCode,
                          .title = "api-server",
                          .activity = activity,
                          .since = since,
                          .toolLabel = std::move(tool),
                          .messageText = message ? std::optional<std::string>(*message) : std::nullopt,
                          .slot = 0}
        .snapshot();
}

// B after its answer, in slot 4; no pending request.
SessionSnapshot actorB(SessionActivity activity, double since, std::optional<std::string> detail,
                       std::optional<std::string_view> message) {
    return DemoSessionRow{.id = "sim-b",
                          .agent = AgentKind::claudeCode,
                          .title = "docs-site",
                          .activity = activity,
                          .since = since,
                          .statusDetail = std::move(detail),
                          .messageText = message ? std::optional<std::string>(*message) : std::nullopt,
                          .slot = 4}
        .snapshot();
}

const PendingQuestionInfo& sharedThemeQuestion() {
    static const PendingQuestionInfo question{
        .requestID = "site-keypad-sim-question",
        .digest = std::string(64, '7'),
        .questions = {QuestionSpec{
            .text = std::string(themeText),
            .header = "Theme",
            .multiSelect = false,
            .options = {{"Light", ""}, {"Dark", ""}},
        }},
        .requestedAt = sceneDate(-12),
        .maxAgeSeconds = 600,
    };
    return question;
}

}  // namespace

const std::string& approvalUID() {
    static const std::string uid = demoSessionUID(AgentKind::claudeCode, "sim-a");
    return uid;
}

const std::string& questionUID() {
    static const std::string uid = demoSessionUID(AgentKind::claudeCode, "sim-b");
    return uid;
}

SessionSnapshot approvalWaiting(int64_t slot) {
    SessionSnapshot a = DemoSessionRow{.id = "sim-a",
                                       .agent = AgentKind::claudeCode,
                                       .title = "api-server",
                                       .activity = A::waitingPermission,
                                       .since = -10,
                                       .statusDetail = std::string(migrateLabel),
                                       .slot = slot}
                            .snapshot();
    a.pendingApproval = PendingApprovalInfo{
        .requestID = "site-keypad-sim-a:approval",
        .toolName = "Bash",
        .commandSummary = "npm run db:migrate",
        .requestedAt = sceneDate(-10),
        .maxAgeSeconds = 120,
    };
    return a;
}

SessionSnapshot questionWaiting(int64_t slot) {
    SessionSnapshot b = DemoSessionRow{.id = "sim-b",
                                       .agent = AgentKind::claudeCode,
                                       .title = "docs-site",
                                       .activity = A::waitingQuestion,
                                       .since = -12,
                                       .statusDetail = std::string(themeText),
                                       .slot = slot}
                            .snapshot();
    b.pendingQuestion = sharedThemeQuestion();
    return b;
}

SessionSnapshot approvalAfterAllow(double t) {
    if (t >= 4.5) return actorA(A::done, 4.5, std::nullopt, allowMessage);
    if (t >= 2.0) return actorA(A::streaming, 2.0, std::nullopt, allowMessage);
    return actorA(A::tool, 0, std::string(migrateLabel), std::nullopt);
}

SessionSnapshot approvalAfterDeny(double t) {
    if (t >= 2.5) return actorA(A::done, 2.5, std::nullopt, denyMessage);
    return actorA(A::streaming, 0, std::nullopt, denyMessage);
}

SessionSnapshot questionAfterAnswer(bool light, double t) {
    if (t >= 4.0) return actorB(A::done, 4.0, std::nullopt, answerMessage(light));
    if (t >= 1.5) return actorB(A::streaming, 1.5, std::nullopt, answerMessage(light));
    return actorB(A::thinking, 0, std::string("apply the chosen theme"), std::nullopt);
}

SessionSnapshot approvalDone(bool allowed) {
    return actorA(A::done, -6, std::nullopt, allowed ? allowMessage : denyMessage);
}

SessionSnapshot questionDone(bool light) { return actorB(A::done, -6, std::nullopt, answerMessage(light)); }

std::vector<SessionSnapshot> stageSessions() {
    const std::vector<DemoSessionRow> rows = {
        {.id = "sim-s1",
         .agent = AgentKind::codex,
         .title = "billing-worker",
         .activity = A::streaming,
         .since = -1,
         .messageText = "Reconciled the invoice totals for this cycle. The proration pass now rounds once per line "
                        "item, and the PDF renderer no longer repeats the footer on page two.",
         .slot = 1},
        {.id = "sim-s2",
         .agent = AgentKind::antigravity,
         .title = "menu-layout",
         .activity = A::thinking,
         .since = -24,
         .statusDetail = "checking breakpoints",
         .slot = 2},
        {.id = "sim-s3",
         .agent = AgentKind::claudeCode,
         .title = "mobile-app",
         .activity = A::tool,
         .since = -30,
         .toolLabel = "Edit  src/screens/home.tsx",
         .slot = 3},
        {.id = "sim-s5", .agent = AgentKind::codex, .title = "cache-proxy", .activity = A::idle, .since = -1600, .slot = 5},
        {.id = "sim-s6",
         .agent = AgentKind::kimiCode,
         .title = "analytics-pipeline",
         .activity = A::compacting,
         .since = -70,
         .statusDetail = "auto  96k -> 8k tokens",
         .slot = 6},
        {.id = "sim-s7",
         .agent = AgentKind::claudeCode,
         .title = "queue-consumer",
         .activity = A::done,
         .since = -140,
         .messageText = "18 tests passed",
         .slot = 7},
    };
    std::vector<SessionSnapshot> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(row.snapshot());
    return out;
}

std::vector<SessionSnapshot> pad(SessionSnapshot a, SessionSnapshot b) {
    std::vector<SessionSnapshot> stage = stageSessions();
    std::vector<SessionSnapshot> out;
    out.reserve(stage.size() + 2);
    out.push_back(std::move(a));
    for (size_t i = 0; i < stage.size(); ++i) {
        if (i == 3) out.push_back(std::move(b));
        out.push_back(std::move(stage[i]));
    }
    return out;
}

PendingQuestionInfo themeQuestion() { return sharedThemeQuestion(); }

const std::unordered_map<std::string, int64_t>& slotByUID() {
    static const std::unordered_map<std::string, int64_t> map = [] {
        SessionRenderOrder order;
        const auto page = pad(approvalWaiting(0), questionWaiting(4));
        std::unordered_map<std::string, int64_t> slots;
        for (const auto& s : order.apply(page, sceneEpoch)) slots.emplace(s.uid(), s.slot);
        return slots;
    }();
    return map;
}

std::vector<SessionSnapshot> pinningSlots(std::vector<SessionSnapshot> sessions) {
    const auto& slots = slotByUID();
    for (auto& s : sessions) {
        auto it = slots.find(s.uid());
        if (it != slots.end()) s.slot = it->second;
    }
    return sessions;
}

}  // namespace vazadar::SimScript
