#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Controller/AccessibilityRecovery.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopScheduling.hpp"
#include "Vazadar/VazadarApp/Pane/PaneEndpointPaths.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarApp/SessionFocus/SessionFocus.hpp"
#include "VazadarContracts/Services/AwayIdleTurnTracking.hpp"
#include "VazadarContracts/Services/LockState.hpp"
#include "VazadarContracts/Services/RemoteEventStreamMaking.hpp"
#include "VazadarContracts/Services/TelemetryRecording.hpp"
#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"
#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarPlatform/Tasks/MainTimer.hpp"

namespace vazadar {

// Injection points that tests and scripted demonstrations give the controller; the shipped
// application passes none.
struct AppControllerTestConfiguration {
    // Used instead of the configuration built from the settings (then no control token is written).
    std::optional<SessionTrackingConfiguration> sessionTracking;
    // Where the pane endpoint listens; without it a test controller runs no endpoint.
    std::optional<PaneEndpointPaths> paneEndpoint;
    std::optional<FrameLoopScheduling> frameScheduling;
    std::function<LockState()> currentLockState;
    std::shared_ptr<RemoteEventStreamMaking> makeRemoteEventStream;
    // The ssh program of remote host installs and of the default stream maker; none: /usr/bin/ssh.
    std::optional<std::filesystem::path> remoteSSH;
    // Receives the daily aggregates instead of none.
    std::shared_ptr<TelemetryRecording> telemetry;
    // The bus where logind is reached; none: the system bus.
    std::optional<std::string> logindBusAddress;
    double logindCallTimeout = 2.0;
    // Whether the desktop asks for reduced motion; none: read GIO's setting.
    std::function<bool()> reduceMotion;
    // Seconds on a steady clock, for the guard after a failed automatic takeover.
    std::function<double()> uptime;
    // Where the Claude Code command line and the Codex app are looked for.
    std::function<std::optional<std::filesystem::path>()> locateClaudeCLI;
    std::function<std::optional<std::filesystem::path>()> locateCodexApp;
    // Replaces parts of session focus (its opener, its app activation) before it is made.
    std::function<void(SessionFocus::Dependencies&)> adjustSessionFocus;
    // The install the services helper is started from, as if the application ran from it;
    // none: the running program's own install, when it runs from one.
    std::optional<std::filesystem::path> servicesInstallPrefix;
    // Where the adapter API's discovery file is written; none: the application's own place.
    std::optional<std::filesystem::path> adapterAPIDiscoveryFile;

    // Accessibility: used instead of the trust probe.
    std::function<bool()> checkAccessibility;
    // The session bus the trust probe asks when no check is given; none: the user's.
    std::optional<std::string> accessibilityBusAddress;
    // The running build's signing requirement; without it the recovery never resets.
    std::function<std::optional<std::string>()> signingRequirement;
    // Used instead of the entry reset; without it a reset fails with "no test reset".
    std::function<AccessibilityRecovery::ResetResult()> resetAccessibilityEntry;
    // Used instead of the system prompt, after a reset that worked.
    std::function<void()> promptAccessibility;
    // Used instead of the built-in idle-turn tracker of the Away feed.
    std::shared_ptr<AwayIdleTurnTracking> awayIdleTurnTracker;
    // Receives the settings requests instead of the window.
    std::function<void(std::optional<SettingsTab>, std::optional<AgentKind>, std::optional<SettingsDeviceFocus>)>
        openSettings;
    // Replaces the keypad overlay toggle of a hub hold with topics off.
    std::function<void()> onToggleOverlay;
    // Opens a link instead of the desktop's opener; whether it was opened.
    std::function<bool(const URL&)> openURL;
    // The clock and one-shot timers of the key input handlers; none: monotonic time and the
    // main queue.
    std::function<double()> keyInputNow;
    std::function<MainTimer(double seconds, std::function<void()> action)> keyInputSchedule;
};

}  // namespace vazadar
