#pragma once
// The eight things the onboarding pages can ask for.
#include <functional>

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

struct OnboardingActions {
    std::function<void()> next;
    std::function<void(const AgentKind&, bool)> setEnabled;
    std::function<void(const AgentKind&)> install;
    std::function<void(const AgentKind&)> remove;
    std::function<void()> takeOver;
    std::function<void()> notNow;
    std::function<void()> openPanel;
    std::function<void()> pairPhone;

    // Every action does nothing; for pages drawn without a flow.
    static OnboardingActions inert();
};

}  // namespace vazadar
