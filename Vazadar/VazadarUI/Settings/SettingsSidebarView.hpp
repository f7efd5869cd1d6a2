#pragma once
// The settings sidebar, 232 wide: the application's mark, name and version, then one row per
// listed tab. Choosing a row calls `onSelect` with its tab.
#include <QWidget>

#include <functional>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsTab.hpp"

class QVBoxLayout;

namespace vazadar {

class KitText;
class SidebarItem;

class SettingsSidebarView : public QWidget {
public:
    static constexpr int width = 232;

    SettingsSidebarView(const QString& version, std::function<void(SettingsTab)> onSelect, QWidget* parent = nullptr);

    void setTabs(const std::vector<SettingsTab>& tabs, SettingsTab selected);
    const std::vector<SidebarItem*>& items() const { return items_; }
    KitText* version() const { return version_; }

private:
    std::function<void(SettingsTab)> onSelect_;
    QVBoxLayout* rows_;
    KitText* version_;
    std::vector<SidebarItem*> items_;
    std::vector<SettingsTab> tabs_;
};

}  // namespace vazadar
