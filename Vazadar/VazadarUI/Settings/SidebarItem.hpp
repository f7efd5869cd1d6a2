#pragma once
// One tab of the settings sidebar: its symbol and title, gold symbol, semibold title and a
// selected fill behind it when selected. A button named by the tab's title, checked while
// selected.
#include <QAbstractButton>

#include "Vazadar/VazadarApp/Settings/SettingsTab.hpp"

namespace vazadar {

class SidebarItem : public QAbstractButton {
public:
    SidebarItem(SettingsTab tab, bool selected, QWidget* parent = nullptr);

    SettingsTab tab() const { return tab_; }
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    SettingsTab tab_;
};

}  // namespace vazadar
