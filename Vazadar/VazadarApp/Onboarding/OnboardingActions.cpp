#include "Vazadar/VazadarApp/Onboarding/OnboardingActions.hpp"

namespace vazadar {

OnboardingActions OnboardingActions::inert() {
    return OnboardingActions{[] {}, [](const AgentKind&, bool) {}, [](const AgentKind&) {}, [](const AgentKind&) {},
                             [] {}, [] {}, [] {}, [] {}};
}

}  // namespace vazadar
