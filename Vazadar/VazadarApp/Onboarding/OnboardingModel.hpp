#pragma once
// What the onboarding pages read, rebuilt from the controller on every change.
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "Vazadar/VazadarApp/Onboarding/OnboardingAgent.hpp"
#include "Vazadar/VazadarApp/Popover/KeypadLink.hpp"
#include "VazadarContracts/Device/DeviceIdentity.hpp"

namespace vazadar {

struct OnboardingModel {
    std::optional<DeviceIdentity> device;
    KeypadLink link;
    std::vector<OnboardingAgent> agents;
    std::string endpointLine = "not listening";
    PadImageRef preview;

    static OnboardingModel make(AppController& controller);
    // False for an unknown kind; the last enabled agent cannot be switched off.
    bool canToggle(const AgentKind& kind) const;
};

}  // namespace vazadar
