#pragma once
// The agents page's picture: one card per agent with its badge, what the application installs
// for it, four sample orbs in its colours and how the application reads it.
#include <QWidget>
#include <memory>
#include <vector>

#include "Vazadar/VazadarApp/Onboarding/OnboardingAgent.hpp"

namespace vazadar {

class OrbStillSource;

class AgentsVisual : public QWidget {
public:
    static constexpr int width = 236;

    AgentsVisual(const std::vector<OnboardingAgent>& agents, const std::string& endpointLine,
                 std::shared_ptr<OrbStillSource> orbs, QWidget* parent = nullptr);

    // The display names of the enabled agents joined by " and ".
    static QString accessibilityLabel(const std::vector<OnboardingAgent>& agents);
    // "Zero-install", "vazadar@vazadar plugin" or "hooks.json".
    static QString tag(const AgentKind& kind);
    // How the application reads the agent.
    static QString readLine(const AgentKind& kind, const std::string& endpointLine);
};

}  // namespace vazadar
