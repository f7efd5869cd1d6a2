#pragma once
// One notice of an agent's detail page: a symbol, a title, a paragraph, numbered steps, a
// footer line and one small button, tinted with the agent's thinking colours, or its waiting
// colours when highlighted.
#include <functional>

#include "Vazadar/VazadarApp/Agents/AgentNotices.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"

namespace vazadar {

class SettingsButton;

class CalloutCard : public TintedPanel {
public:
    CalloutCard(const AgentNotices::Callout& callout, const OrbPalette& palette, const Theme& theme,
                std::function<void()> press, QWidget* parent = nullptr);
    SettingsButton* button() const { return button_; }

private:
    SettingsButton* button_ = nullptr;
};

}  // namespace vazadar
