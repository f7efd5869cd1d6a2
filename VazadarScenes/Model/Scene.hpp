#pragma once
// One scripted, timed demonstration of the keypad. Every callback is a pure function of scene
// time; a scene is a value, and copies share what its callbacks capture.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Settings/ColourKeysBy.hpp"
#include "VazadarPlatform/Base/RequiredArgument.hpp"
#include "VazadarScenes/Model/DemoPressGate.hpp"
#include "VazadarScenes/Model/Framing.hpp"
#include "VazadarScenes/Model/LoopKind.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"

namespace vazadar {

struct Scene {
    using SessionsAt = std::function<std::vector<SessionSnapshot>(double)>;
    using ModeAt = std::function<PadMode(double)>;
    using QuestionAt = std::function<std::optional<QuestionViewState>(double)>;
    using ApprovalAt = std::function<std::optional<ApprovalKeyState>(double)>;
    using ThemeAt = std::function<KeypadTheme(double)>;
    using LabelTimeAt = std::function<double(double)>;

    // Given when a scene is made.
    std::string name;  // lower-case words and numbers joined by "-"
    Framing framing = Framing::pad;
    double duration = 0;  // seconds
    LoopKind loop = LoopKind::crossfade;
    int64_t poster = 0;   // frame of the still image, from 0
    double warmup = 0;    // lead-in of a rendering, seconds
    bool textHidden = false;
    SessionsAt sessions;  // sessions at t, dates on the scene clock
    ModeAt mode;

    // Defaults unless an entry sets them.
    // A looping player asks for sessions at the time since the scene (re)started.
    bool holdsScriptedPositions = false;
    bool ordersSessionsInScene = false;
    std::optional<DemoLoopProfile> loopClockProfile;
    int64_t loopClockPhaseOffsetFrames = 0;
    std::optional<LabelTimeAt> labelTime;
    KeypadTheme theme = KeypadTheme::frosted;
    std::optional<ThemeAt> themeAt;
    std::unordered_map<AgentKind, KeypadTheme> agentThemes;
    QuestionAt question = [](double) { return std::optional<QuestionViewState>{}; };
    ApprovalAt approval = [](double) { return std::optional<ApprovalKeyState>{}; };
    std::optional<std::unordered_set<AgentKind>> answerAgents;
    ColourKeysBy colourKeysBy = ColourKeysBy::agent;
    std::optional<DemoPressGate> pressGate;

    struct Fixed {
        RequiredArgument<std::string> name;
        RequiredArgument<Framing> framing;
        RequiredArgument<double> duration;
        RequiredArgument<LoopKind> loop;
        RequiredArgument<int64_t> poster;
        RequiredArgument<double> warmup;
        RequiredArgument<bool> textHidden;
        RequiredArgument<SessionsAt> sessions;
        RequiredArgument<ModeAt> mode;
    };
    // A scene with the given fixed fields and every other field at its default.
    static Scene make(Fixed fixed);

    // duration x 30, rounded half away from zero; saturated to 64 bits, 0 for NaN.
    int64_t frameCount() const;
    int64_t canvasPixels() const;
};

// A mode callback that answers grid at every time.
Scene::ModeAt gridAtAllTimes();
// A mode callback that keeps one session in focus.
Scene::ModeAt focusAtAllTimes(std::string uid);

}  // namespace vazadar
