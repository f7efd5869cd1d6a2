#pragma once
// Brings the place where a session runs to the front when the user opens it: its exact
// terminal tab when the terminal back end can select it, else its link (when safe to open)
// and the application hosting it, and inside the Antigravity, ZCode and Kimi Code apps the
// conversation or its sidebar row. Main thread, except the terminal selection, the Antigravity
// conversation focus and the two row-search workers.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Vazadar/VazadarApp/SessionFocus/KimiCodeSessionFocus.hpp"
#include "Vazadar/VazadarApp/SessionFocus/KimiReloadGate.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalTabFocusing.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusWorker.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Accessibility/AccessibilityAccess.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityCancellationFlag.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationRoute.hpp"

namespace vazadar {

class SessionFocus : public std::enable_shared_from_this<SessionFocus> {
public:
    // The user-facing notice when the terminal refuses to be driven.
    static constexpr std::string_view terminalDeniedNotice =
        "Vazadar can't select the exact terminal tab: the terminal's remote control is off. Turn on remote "
        "control in the terminal's settings (kitty's allow_remote_control, or WezTerm's and tmux's command line).";

    struct Dependencies {
        MainQueue* main = nullptr;
        std::function<void(std::string_view)> log;
        std::shared_ptr<AccessibilityAccess> accessibility;
        std::shared_ptr<TerminalTabFocusing> terminalTabFocus;
        // Opens a link with the desktop's opener; whether it was accepted.
        std::function<bool(const URL&)> openSessionURL;
        // Activates the first running application with the identifier; its process id.
        std::function<std::optional<int32_t>(const std::string&)> activateApp;
        std::function<bool(int32_t)> activateHostOfPID;
        // Replaces the Kimi Code row focus with reload (tests); empty: the real one.
        std::function<KimiCodeSessionFocus::Outcome(const KimiSessionFocusRequest&, const ZCodeFocusBudget&)>
            focusKimiSession;
        // Brings an Antigravity conversation forward, off the main thread; empty: the app's own
        // conversation focus with a 1.5 s time-out.
        std::function<AntigravityFocusOutcome(const AntigravityConversationRoute&, const AntigravityCancellationFlag&)>
            focusAntigravityConversation;
        std::function<std::optional<std::string>(const std::string&)> zcodeTaskTitle;
        std::function<std::optional<std::string>(const std::string&)> kimiSessionTitle;
        std::function<void(const std::string&)> acknowledgeSession;
        std::function<void()> notePadInput;
        std::function<void()> stampInputTime;
        std::function<bool()> demoScenePlaying;
        std::function<void(const std::string&)> setLastError;
        std::filesystem::path claudeConfigDirectory;
        // The budgets' clock; empty: the monotonic clock.
        ZCodeFocusBudget::Clock clock;
    };

    // Desktop apps by agent kind; nothing for Claude Code and outside adapters.
    static std::optional<std::string> hostAppBundleIdentifier(const AgentKind& agent);
    static constexpr std::string_view cmuxBundleIdentifier = "com.cmuxterm.app";

    explicit SessionFocus(Dependencies deps);
    ~SessionFocus();
    SessionFocus(const SessionFocus&) = delete;
    SessionFocus& operator=(const SessionFocus&) = delete;

    void focusSession(const SessionSnapshot& session);
    // The link-and-activate fallback.
    void focusSessionHost(const SessionSnapshot& session);
    // Any key input: abandons row searches in progress and stamps the input time.
    void noteKeyInput();
    // Cancels the terminal selection and both workers.
    void shutdown();

    ZCodeFocusWorker& zcodeFocusWorker() { return zcodeWorker_; }
    ZCodeFocusWorker& kimiFocusWorker() { return kimiWorker_; }
    KimiReloadGate& kimiReloadGate() { return gate_; }

private:
    void cancelTerminalTask();
    void cancelAntigravityTask();
    void startAntigravityFocus(const SessionSnapshot& session);
    void startKimiFocus(const SessionSnapshot& session, int32_t appPID);

    Dependencies deps_;
    bool automationDeniedNoticeShown_ = false;
    std::shared_ptr<std::atomic<bool>> terminalCancelled_;
    KimiReloadGate gate_;
    ZCodeFocusWorker zcodeWorker_;
    ZCodeFocusWorker kimiWorker_;
    SerialQueue terminalQueue_;
    std::shared_ptr<AntigravityCancellationFlag> antigravityCancelled_;
    // The focus every Antigravity press runs on the queue below, made at the first press.
    std::function<AntigravityFocusOutcome(const AntigravityConversationRoute&, const AntigravityCancellationFlag&)>
        antigravityFocus_;
    SerialQueue antigravityQueue_;
};

}  // namespace vazadar
