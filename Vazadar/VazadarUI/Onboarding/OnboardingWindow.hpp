#pragma once
// The welcome window: the onboarding flow's current page, redrawn when a change the controller
// publishes alters what the page shows. Showing it counts a preview client; hiding or closing it ends onboarding.
#include <QWidget>
#include <memory>
#include <optional>

#include "Vazadar/VazadarApp/Onboarding/OnboardingFlow.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class OnboardingStepView;
class OrbStillSource;

class OnboardingWindow : public QWidget {
public:
    struct Openers {
        std::function<void()> openKeypadSettings;
        std::function<void()> showPopover;
        // After the flow closed the window: its owner lets it go.
        std::function<void()> closed;
    };

    OnboardingWindow(std::shared_ptr<AppController> controller, Openers openers, std::shared_ptr<OrbStillSource> orbs,
                     std::optional<double> maxHeight = std::nullopt, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    const std::shared_ptr<OnboardingFlow>& flow() const { return flow_; }
    OnboardingStepView* page() const { return page_; }
    // Draws the page again from the controller's current values; unless forced, only when they
    // differ from what the page shows.
    void refresh(bool force = true);

protected:
    void showEvent(class QShowEvent* event) override;
    void hideEvent(class QHideEvent* event) override;

private:
    bool showing(int step, const OnboardingModel& model) const;

    std::shared_ptr<AppController> controller_;
    std::shared_ptr<OrbStillSource> orbs_;
    std::optional<double> maxHeight_;
    std::shared_ptr<OnboardingFlow> flow_;
    OnboardingStepView* page_ = nullptr;
    ObserverID observer_ = 0;
    bool refreshQueued_ = false;
    int shownStep_ = 0;
    std::optional<OnboardingModel> shown_;
    // A change came while hidden.
    bool stale_ = false;
};

}  // namespace vazadar
