#pragma once
// The adapter API's page: its header, the switch, the discovery file's status, the token's
// regenerate button and a copyable bash example that asks the API for its info.
#include <QWidget>

#include "Vazadar/VazadarApp/Agents/AgentsActions.hpp"
#include "Vazadar/VazadarApp/Agents/AdapterAPIModel.hpp"

namespace vazadar {

class SettingsButton;
class SettingsSwitch;
class StatusRow;
struct Theme;

class AdapterAPIPageView : public QWidget {
public:
    AdapterAPIPageView(const AdapterAPIModel& api, AgentsActions actions, const Theme& theme, QWidget* parent = nullptr);
    SettingsSwitch* toggle() const { return toggle_; }
    StatusRow* statusRow() const { return status_; }
    SettingsButton* regenerate() const { return regenerate_; }
    SettingsButton* copyExample() const { return copy_; }

private:
    SettingsSwitch* toggle_;
    StatusRow* status_;
    SettingsButton* regenerate_;
    SettingsButton* copy_;
};

}  // namespace vazadar
