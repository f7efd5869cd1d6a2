#pragma once
// The pager bar's menu button: a ring with three dots at the optical centre of its cell that
// drops the application menu, filled afresh on every opening.
#include <QAbstractButton>

#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"

class QMenu;

namespace vazadar {

class PagerOpticalCenter;

class PagerMenuButton : public QAbstractButton {
public:
    explicit PagerMenuButton(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent = nullptr);
    ~PagerMenuButton() override;

    void apply(const PagerBarMetrics& metrics, std::function<void(QMenu&)> fillMenu);
    // The menu as it was last filled (filled on each opening).
    QMenu* menu() const { return menu_; }
    // Fills the menu and shows it below the button.
    void openMenu();

    static CornerRadii radii(const PagerBarMetrics& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<PagerOpticalCenter> centres_;
    PagerBarMetrics metrics_;
    std::function<void(QMenu&)> fillMenu_;
    QMenu* menu_;
};

}  // namespace vazadar
