#pragma once
// One agent in the Agents page's list: its orb, name, status pill and on/off switch; a tap
// selects it.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"

namespace vazadar {

class AgentEnabledSwitch;
class KitText;
class OrbStillSource;

class AgentListRow : public TintedPanel {
public:
    AgentListRow(const AgentPaneModel& agent, bool selected, const Theme& theme, std::shared_ptr<OrbStillSource> orbs,
                 std::function<void()> select, std::function<void(bool)> toggle, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    KitText* pill() const { return pill_; }
    AgentEnabledSwitch* toggle() const { return toggle_; }
    // Selects the row's agent, as a tap does ("Show details").
    void activate();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool selected_;
    std::function<void()> select_;
    KitText* pill_;
    AgentEnabledSwitch* toggle_;
};

}  // namespace vazadar
