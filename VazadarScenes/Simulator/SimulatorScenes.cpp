#include "VazadarScenes/Simulator/SimulatorScenes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Simulator/SimKeypadFrames.hpp"
#include "VazadarScenes/Simulator/SimLabelClock.hpp"
#include "VazadarScenes/Simulator/SimScript.hpp"

namespace vazadar {

namespace {

using namespace std::string_view_literals;

constexpr std::array gridVariants = {"wait"sv, "a1b1"sv, "a0b2"sv, "aonly"sv, "bonly"sv};
constexpr std::array focusVariants = {"appr-loop"sv, "appr-allow"sv, "appr-deny"sv, "q-enter"sv,  "q-loop"sv,
                                      "q-sel1-loop"sv, "q-sel2-loop"sv, "q-send1"sv,  "q-send2"sv};

constexpr int64_t phaseOffset = 48;
constexpr double holdSeconds = 0.6;
constexpr double feedbackEnd = 1.6;

// How long a scene plays and loops.
struct Timing {
    double duration = 4.0;
    LoopKind loop = LoopKind::crossfade;
    int64_t poster = 30;
    int64_t phase = 0;

    // A looping scene warms up for a second on the hero loop clock.
    void applyTo(Scene& scene) const {
        scene.duration = duration;
        scene.loop = loop;
        scene.poster = poster;
        if (loop == LoopKind::none) return;
        scene.warmup = 1.0;
        scene.loopClockProfile = DemoLoopProfile::hero60_v1;
        scene.loopClockPhaseOffsetFrames = phase;
    }
};

enum class GridSet { bothWaiting, onlyA, onlyB, allowedLight, deniedDark };

std::vector<SessionSnapshot> gridSessions(GridSet set, double t) {
    switch (set) {
    case GridSet::bothWaiting:
        return SimScript::pad(SimScript::approvalWaiting(0), SimScript::questionWaiting(4));
    case GridSet::onlyA:
        return SimScript::pad(SimScript::approvalWaiting(0), SimScript::questionDone(true));
    case GridSet::onlyB:
        return SimScript::pad(SimScript::approvalDone(true), SimScript::questionWaiting(4));
    case GridSet::allowedLight:
        return SimScript::pad(SimScript::approvalAfterAllow(t), SimScript::questionAfterAnswer(true, t));
    case GridSet::deniedDark:
        return SimScript::pad(SimScript::approvalAfterDeny(t), SimScript::questionAfterAnswer(false, t));
    }
    return {};
}

// The poster is 30 frames into the steady loop, within it; 0 without a frame-table row.
int64_t gridPoster(std::string_view variant) {
    const auto frames = SimKeypadFrames::of(variant);
    return frames ? std::min(frames->steadyEnd, frames->steadyStart + 30) : 0;
}

std::pair<GridSet, Timing> gridVariant(std::string_view v) {
    const int64_t poster = gridPoster(v);
    if (v == "wait") return {GridSet::bothWaiting, {4.0, LoopKind::crossfade, poster, phaseOffset}};
    if (v == "a1b1") return {GridSet::allowedLight, {9.1, LoopKind::none, poster, 0}};
    if (v == "a0b2") return {GridSet::deniedDark, {8.6, LoopKind::none, poster, 0}};
    if (v == "aonly") return {GridSet::onlyA, {4.0, LoopKind::crossfade, poster, 0}};
    if (v == "bonly") return {GridSet::onlyB, {4.0, LoopKind::crossfade, poster, phaseOffset}};
    return {GridSet::bothWaiting, {4.0, LoopKind::crossfade, poster, 0}};
}

// Fills over 0.6 s, shows "allowed" for a second, then stays full without feedback.
ApprovalKeyState allowHold(double t) {
    if (t >= holdSeconds && t < feedbackEnd) return ApprovalKeyState(1.0, ApprovalFeedback::allowed);
    return ApprovalKeyState(std::isnan(t) ? 0.0 : t / holdSeconds, std::nullopt);
}

// The question with no pick (none), or option k picked; with `sends`, the send key is held
// for 0.6 s and shows "sent" for a second.
QuestionViewState questionState(std::optional<int64_t> picked, bool sends, Date shownAt, double t) {
    std::optional<std::vector<std::vector<int64_t>>> picks;
    if (picked) picks = std::vector<std::vector<int64_t>>{{*picked}};
    double hold = 0;
    std::optional<QuestionSendMode> feedback;
    if (sends && t >= 0 && t < holdSeconds) hold = t / holdSeconds;
    if (sends && t >= holdSeconds && t < feedbackEnd) feedback = QuestionSendMode::sent;
    return QuestionViewState(SimScript::questionUID(), SimScript::themeQuestion(), 0, std::move(picks), hold,
                             feedback, shownAt);
}

struct FocusVariant {
    Timing timing;
    Scene::ApprovalAt approval;
    Scene::QuestionAt question;
};

const Scene::ApprovalAt noApproval = [](double) { return std::optional<ApprovalKeyState>{}; };
const Scene::QuestionAt noQuestion = [](double) { return std::optional<QuestionViewState>{}; };

FocusVariant focusVariant(std::string_view v, Date shownAt) {
    const auto asks = [shownAt](std::optional<int64_t> picked, bool sends) {
        return Scene::QuestionAt([=](double t) { return std::optional(questionState(picked, sends, shownAt, t)); });
    };
    const auto shows = [](ApprovalKeyState state) {
        return Scene::ApprovalAt([state](double) { return std::optional(state); });
    };
    const Timing loops{2.0, LoopKind::crossfade, 30, phaseOffset};
    const Timing send{1.6, LoopKind::none, 45, 0};
    if (v == "appr-loop")
        return {{2.0, LoopKind::crossfade, 30, 0}, shows(ApprovalKeyState(0, std::nullopt)), noQuestion};
    if (v == "appr-allow")
        return {{1.6, LoopKind::none, 45, 0}, [](double t) { return std::optional(allowHold(t)); }, noQuestion};
    if (v == "appr-deny")
        return {{1.0, LoopKind::none, 15, 0}, shows(ApprovalKeyState(0, ApprovalFeedback::denied)), noQuestion};
    if (v == "q-enter") return {{0.8, LoopKind::none, 18, 0}, noApproval, asks(std::nullopt, false)};
    if (v == "q-loop") return {loops, noApproval, asks(std::nullopt, false)};
    if (v == "q-sel1-loop") return {loops, noApproval, asks(0, false)};
    if (v == "q-sel2-loop") return {loops, noApproval, asks(1, false)};
    if (v == "q-send1") return {send, noApproval, asks(0, true)};
    if (v == "q-send2") return {send, noApproval, asks(1, true)};
    Timing other = loops;
    if (v.starts_with("appr-")) other.phase = 0;
    return {other, noApproval, asks(std::nullopt, false)};
}

std::string simulatorPrefix(KeypadTheme theme, SiteMatte matte) {
    return "sim-" + std::string(toString(theme)) + "-" + std::string(toString(matte)) + "-";
}

template <class Build, class Variants>
std::vector<Scene> everyScene(const Variants& variants, Build build) {
    std::vector<Scene> out;
    out.reserve(simulatorThemes().size() * siteMatteAllCases.size() * variants.size());
    for (KeypadTheme theme : simulatorThemes())
        for (SiteMatte matte : siteMatteAllCases)
            for (std::string_view variant : variants) out.push_back(build(variant, theme, matte));
    return out;
}

}  // namespace

std::span<const std::string_view> simulatorGridVariants() { return gridVariants; }

std::span<const std::string_view> simulatorFocusVariants() { return focusVariants; }

std::span<const KeypadTheme> simulatorThemes() { return allCases<KeypadTheme>; }

std::string simulatorGridSceneName(std::string_view variant, KeypadTheme theme, SiteMatte matte) {
    return simulatorPrefix(theme, matte) + std::string(variant);
}

std::string simulatorFocusSceneName(std::string_view variant, KeypadTheme theme, SiteMatte matte) {
    return simulatorPrefix(theme, matte) + "focus-" + std::string(variant);
}

Scene simulatorGridScene(std::string_view variant, KeypadTheme theme, SiteMatte matte) {
    const auto [set, timing] = gridVariant(variant);
    Scene scene = Scene::make({
        .name = simulatorGridSceneName(variant, theme, matte),
        .framing = Framing::pad,
        .duration = timing.duration,
        .loop = timing.loop,
        .poster = timing.poster,
        .warmup = 0.0,
        .textHidden = false,
        .sessions = Scene::SessionsAt([set](double t) { return SimScript::pinningSlots(gridSessions(set, t)); }),
        .mode = gridAtAllTimes(),
    });
    timing.applyTo(scene);
    scene.ordersSessionsInScene = true;
    scene.labelTime = [v = std::string(variant)](double t) { return SimLabelClock::gridLabelTime(v, t); };
    scene.theme = theme;
    return scene;
}

Scene simulatorFocusScene(std::string_view variant, KeypadTheme theme, SiteMatte matte) {
    const bool approval = variant.starts_with("appr-");
    const auto session = std::make_shared<const SessionSnapshot>(SimScript::pinningSlots(
        {approval ? SimScript::approvalWaiting(0) : SimScript::questionWaiting(4)})[0]);
    const Date shownAt = sceneDate(variant == "q-enter" ? 0 : -6);
    FocusVariant parts = focusVariant(variant, shownAt);
    Scene scene = Scene::make({
        .name = simulatorFocusSceneName(variant, theme, matte),
        .framing = Framing::pad,
        .duration = parts.timing.duration,
        .loop = parts.timing.loop,
        .poster = parts.timing.poster,
        .warmup = 0.0,
        .textHidden = false,
        .sessions = Scene::SessionsAt([session](double) { return std::vector<SessionSnapshot>{*session}; }),
        .mode = focusAtAllTimes(session->uid()),
    });
    parts.timing.applyTo(scene);
    scene.labelTime = [v = std::string(variant)](double t) { return SimLabelClock::focusLabelTime(v, t); };
    scene.theme = theme;
    scene.approval = std::move(parts.approval);
    scene.question = std::move(parts.question);
    scene.answerAgents = std::unordered_set<AgentKind>{AgentKind::claudeCode};
    return scene;
}

std::vector<Scene> simulatorGridScenes() {
    static const std::vector<Scene> scenes = everyScene(gridVariants, simulatorGridScene);
    return scenes;
}

std::vector<Scene> simulatorFocusScenes() {
    static const std::vector<Scene> scenes = everyScene(focusVariants, simulatorFocusScene);
    return scenes;
}

}  // namespace vazadar
