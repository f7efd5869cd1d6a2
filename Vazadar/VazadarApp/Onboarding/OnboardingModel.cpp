#include "Vazadar/VazadarApp/Onboarding/OnboardingModel.hpp"

#include <algorithm>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Text/PopoverText.hpp"

namespace vazadar {

OnboardingModel OnboardingModel::make(AppController& controller) {
    OnboardingModel model;
    if (const auto& device = controller.device()) model.device = device->identity();
    model.link = KeypadLink::from(controller.takeover());
    model.endpointLine = PopoverText::hookListenerDescription(controller.hookEndpoint());
    model.preview = controller.preview();
    for (const auto& adapter : controller.adapterRegistry()->adapters())
        model.agents.push_back(OnboardingAgent::make(*adapter, controller));
    return model;
}

bool OnboardingModel::canToggle(const AgentKind& kind) const {
    const auto agent = std::find_if(agents.begin(), agents.end(), [&](const auto& a) { return a.kind() == kind; });
    if (agent == agents.end()) return false;
    if (!agent->enabled) return true;
    return std::count_if(agents.begin(), agents.end(), [](const auto& a) { return a.enabled; }) > 1;
}

}  // namespace vazadar
