#pragma once
// The first-run flow behind the welcome window: its page, the model the pages read and the
// actions they call, and the persistent flag that onboarding is done. Main thread only.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Onboarding/OnboardingActions.hpp"
#include "Vazadar/VazadarApp/Onboarding/OnboardingModel.hpp"

namespace vazadar {

class AppController;

class OnboardingFlow : public std::enable_shared_from_this<OnboardingFlow> {
public:
    // What the window around the flow supplies.
    struct Window {
        std::function<void()> close;
        // The settings window on its Keypad tab.
        std::function<void()> openKeypadSettings;
        // The status item's popover, when there is a status item.
        std::function<void()> showPopover;
    };

    static constexpr int lastStep = 3;

    static std::shared_ptr<OnboardingFlow> create(std::shared_ptr<AppController> controller, Window window);

    int step() const { return step_; }
    bool finished() const { return finished_; }
    OnboardingModel model() const;
    // Closures that hold the flow weakly.
    OnboardingActions actions();

    // The window appeared: counts a preview client and refreshes the statuses.
    void appear();
    // The window went by any means: drops the preview client and marks onboarding done once.
    void disappear();
    // Ends the flow through the panel or phone button of the last page.
    void finish(bool openSettings);

    // Uninstalls Claude Code's integration, then tells onboarding whether it is gone.
    static void removeClaudeCodeIntegration(AppController& controller, std::function<void()> completion = {});

private:
    OnboardingFlow(std::shared_ptr<AppController> controller, Window window);

    void next();
    void setEnabled(const AgentKind& kind, bool on);
    void install(const AgentKind& kind);
    void remove(const AgentKind& kind);
    void takeOver();
    void notNow();
    void markFinished();
    void storeDone();

    std::shared_ptr<AppController> controller_;
    Window window_;
    int step_ = 1;
    bool finished_ = false;
    bool appeared_ = false;
};

}  // namespace vazadar
