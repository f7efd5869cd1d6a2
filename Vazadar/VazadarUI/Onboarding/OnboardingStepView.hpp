#pragma once
// The onboarding page for a step: the keypad, the agents, or the last page in its keypad or
// panel form, drawn only from the values and actions it is given.
#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "Vazadar/VazadarApp/Onboarding/OnboardingActions.hpp"
#include "Vazadar/VazadarApp/Onboarding/OnboardingModel.hpp"

namespace vazadar {

class OnboardingFrame;
class OrbStillSource;

class OnboardingStepView : public QWidget {
public:
    OnboardingStepView(int step, const OnboardingModel& model, OnboardingActions actions,
                       std::shared_ptr<OrbStillSource> orbs, std::optional<double> maxHeight = std::nullopt,
                       QWidget* parent = nullptr);

    // Pages 1, 2 and otherwise 3.
    static int page(int step) { return step == 1 || step == 2 ? step : 3; }
    // "046D:C354  ·  USB  ·  Not driven by Vazadar", or the line without a keypad.
    static QString statusLine(const std::optional<DeviceIdentity>& device);
    static QImage imageOf(const PadImageRef& image);

    OnboardingFrame* frame() const { return frame_; }

private:
    QWidget* keypadPicture(const OnboardingModel& model);
    QWidget* agentsContent(const OnboardingModel& model);
    QWidget* lastPagePicture(const OnboardingModel& model);

    OnboardingActions actions_;
    std::shared_ptr<OrbStillSource> orbs_;
    OnboardingFrame* frame_ = nullptr;
};

}  // namespace vazadar
