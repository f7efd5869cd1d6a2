#include "VazadarScenes/Scripts/MediaScenes.hpp"

#include <memory>

#include "VazadarScenes/Scripts/HeroScenes.hpp"

namespace vazadar {

namespace {

using A = SessionActivity;

constexpr double stateColourCycle = 12.0;

std::shared_ptr<const std::vector<KeyStyleRow>> sharedStateColourKeyRows() {
    static const auto rows = [] {
        const std::string routesEdit = "Edit  src/routes.ts";
        const std::string testsPassed = "Tests passed";
        const std::string podInstall = "Bash  pod install";
        return std::make_shared<const std::vector<KeyStyleRow>>(std::vector<KeyStyleRow>{
            {AgentKind::claudeCode,
             "api-server",
             {{.start = -5, .activity = A::tool, .tool = routesEdit},
              {.start = 3, .activity = A::waitingPermission, .detail = "Bash  npm test"},
              {.start = 7, .activity = A::tool, .tool = routesEdit}}},
            {AgentKind::codex,
             "billing",
             {{.start = -2.5, .activity = A::done, .message = testsPassed},
              {.start = 5, .activity = A::thinking},
              {.start = 9.5, .activity = A::done, .message = testsPassed}}},
            {AgentKind::zcode,
             "search",
             {{.start = -1.5, .activity = A::idle}, {.start = 6, .activity = A::thinking}, {.start = 10.5, .activity = A::idle}}},
            {AgentKind::claudeCode,
             "mobile-app",
             {{.start = -4, .activity = A::waitingPermission, .detail = podInstall},
              {.start = 2, .activity = A::thinking},
              {.start = 8, .activity = A::waitingPermission, .detail = podInstall}}},
            {AgentKind::antigravity,
             "design",
             {{.start = -3.5, .activity = A::thinking},
              {.start = 4.5, .activity = A::done, .message = "Menu updated"},
              {.start = 8.5, .activity = A::thinking}}},
            {AgentKind::codex, "cache-proxy", {{.start = -40, .activity = A::idle}}},
            {AgentKind::zcode, "analytics", {{.start = -40, .activity = A::tool, .tool = "Bash  npm test"}}},
            {AgentKind::claudeCode, "infra", {{.start = -30, .activity = A::done, .message = "Deployed"}}},
        });
    }();
    return rows;
}

}  // namespace

Scene mediaCopy(const Scene& base, std::string name, KeypadTheme theme) {
    Scene scene = base;
    scene.name = std::move(name);
    scene.theme = theme;
    scene.ordersSessionsInScene = false;
    scene.labelTime.reset();
    scene.pressGate.reset();
    return scene;
}

std::vector<KeyStyleRow> stateColourKeyRows() { return *sharedStateColourKeyRows(); }

namespace Media {

Scene stateColourKeysScene() {
    static const Scene scene = [] {
        const auto rows = sharedStateColourKeyRows();
        Scene s = Scene::make({
            .name = "state-colour-keys",
            .framing = Framing::pad,
            .duration = stateColourCycle,
            .loop = LoopKind::crossfade,
            .poster = int64_t{165},
            .warmup = 1.0,
            .textHidden = false,
            .sessions = Scene::SessionsAt(
                [rows](double t) { return keyStyleSessions(*rows, stateColourCycle, t, KeyStyleIDs{"sc", 0}); }),
            .mode = gridAtAllTimes(),
        });
        s.holdsScriptedPositions = true;
        s.colourKeysBy = ColourKeysBy::state;
        return s;
    }();
    return scene;
}

std::vector<Scene> heroMixedPadScenes() {
    static const std::vector<Scene> scenes = [] {
        const Scene base = heroMotionScene();
        std::vector<Scene> out;
        for (KeypadTheme theme : {KeypadTheme::bit, KeypadTheme::dew, KeypadTheme::ember, KeypadTheme::neko,
                                  KeypadTheme::puff, KeypadTheme::frosted})
            out.push_back(mediaCopy(base, "hero-mixed-pad-" + std::string(toString(theme)) + "-110-dark", theme));
        return out;
    }();
    return scenes;
}

std::vector<Scene> keyNineHubScenes() {
    static const std::vector<Scene> scenes = [] {
        const Scene base = keyNineHubScene();
        std::vector<Scene> out;
        for (KeypadTheme theme : characterThemes()) {
            Scene scene = mediaCopy(base, "key-nine-hub-" + std::string(toString(theme)) + "-110-dark", theme);
            scene.poster = 174;
            out.push_back(std::move(scene));
        }
        return out;
    }();
    return scenes;
}

Scene launchKeypadByAgentScene() {
    static const Scene scene = [] {
        Scene s = mediaCopy(heroMotionScene(), "launch-keypad-by-agent-110-dark", KeypadTheme::frosted);
        s.agentThemes = {{AgentKind::claudeCode, KeypadTheme::neko},
                         {AgentKind::codex, KeypadTheme::bit},
                         {AgentKind::zcode, KeypadTheme::dew},
                         {AgentKind::antigravity, KeypadTheme::puff},
                         {AgentKind::kimiCode, KeypadTheme::ember}};
        return s;
    }();
    return scene;
}

}  // namespace Media

}  // namespace vazadar
