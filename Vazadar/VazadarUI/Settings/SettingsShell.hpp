#pragma once
// The settings window's frame: the sidebar on a recessed column with a hair divider, and the
// page area: the page's header (none for About) and content, 28 apart, inside a vertical
// scroll area when `scrolls`. While the page fits, a gutter as wide as a scroll bar keeps its
// content from moving when the bar appears; overlay scroll bars take no gutter. Asked for a
// device card, it scrolls the Keypad page to the child named after the device.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsPageHeader.hpp"

class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace vazadar {

class SettingsSidebarView;

class SettingsShell : public QWidget {
public:
    static constexpr int minimumWidth = 1000;
    static constexpr int idealWidth = 1040;

    SettingsShell(bool scrolls, const QString& version, std::function<void(SettingsTab)> onSelect,
                  QWidget* parent = nullptr);
    ~SettingsShell() override;

    void setTabs(const std::vector<SettingsTab>& listed, SettingsTab selected);
    // Shows `content` (taken over) under the tab's header.
    void setPage(SettingsTab tab, QWidget* content);
    // Runs the device scroll when the page is the Keypad page and a device is asked for.
    void scrollToDevice(SettingsTab tab, std::optional<SettingsDeviceFocus> device);

    double gutter() const { return gutter_; }
    bool overlayScrollBars() const;
    QScrollArea* scrollArea() const { return scrollArea_; }
    QWidget* pageColumn() const { return column_; }
    SettingsPageHeader* header() const { return header_; }
    QWidget* content() const { return content_; }
    SettingsSidebarView* sidebar() const { return sidebar_; }
    // Where the last device scroll went (the scroll bar's value), if it found its card.
    std::optional<int> lastDeviceScrollTarget() const { return lastScrollTarget_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateGutter();

    bool scrolls_;
    SettingsSidebarView* sidebar_;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    QPointer<SettingsPageHeader> header_;
    QPointer<QWidget> content_;
    double gutter_ = 0;
    std::optional<int> lastScrollTarget_;
    QPropertyAnimation* scrollAnimation_ = nullptr;
};

}  // namespace vazadar
