#pragma once
// One agent on the agents page: its orb, name and status line, the install or status label,
// the removal of an automatic install and the on/off switch.
#include <QWidget>
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Onboarding/OnboardingAgent.hpp"

class QLabel;

namespace vazadar {

class AgentEnabledSwitch;
class AgentOrbMark;
class ConsoleButton;
class OrbStillSource;

class AgentInstallRow : public QWidget {
public:
    struct Calls {
        std::function<void()> install;
        std::function<void()> remove;
        std::function<void(bool)> toggle;
    };

    AgentInstallRow(const OnboardingAgent& agent, bool canToggle, Calls calls, std::shared_ptr<OrbStillSource> orbs,
                    QWidget* parent = nullptr);

    // The activity the orb shows: idle while an install is wanted, done when on, offline when off.
    static SessionActivity orbActivity(const OnboardingAgent& agent);

    ConsoleButton* installButton() const { return install_; }
    ConsoleButton* removeButton() const { return remove_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* detailLabel() const { return detail_; }
    AgentEnabledSwitch* enabledSwitch() const { return switch_; }
    AgentOrbMark* orb() const { return orb_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingAgent agent_;
    Calls calls_;
    AgentOrbMark* orb_ = nullptr;
    QLabel* detail_ = nullptr;
    ConsoleButton* install_ = nullptr;
    ConsoleButton* remove_ = nullptr;
    QLabel* status_ = nullptr;
    AgentEnabledSwitch* switch_ = nullptr;
};

}  // namespace vazadar
