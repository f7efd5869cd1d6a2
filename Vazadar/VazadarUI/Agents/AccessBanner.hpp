#pragma once
// The banner of an outside adapter that waits for the user's decision: its orb, who it is,
// and Deny and Allow.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"

namespace vazadar {

class OrbStillSource;
class SettingsButton;

class AccessBanner : public TintedPanel {
public:
    AccessBanner(const AgentPaneModel& agent, const Theme& theme, std::shared_ptr<OrbStillSource> orbs,
                 std::function<void()> allow, std::function<void()> deny, QWidget* parent = nullptr);
    SettingsButton* allowButton() const { return allow_; }
    SettingsButton* denyButton() const { return deny_; }

private:
    SettingsButton* allow_;
    SettingsButton* deny_;
};

}  // namespace vazadar
