#pragma once
// The popover's layout: the what's-new banner over the grid, at the popover's width, over the
// backdrop (forced dark for detail tiles; the theme's window with a soft gradient when mirroring
// the keypad), with the popover's theme set for everything below. Main thread only.
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

class PopoverBackdrop;
class PopoverGrid;
class PopoverPressRegistry;
class PopoverTileFeed;
class WhatsNewBanner;

class PopoverView : public QWidget {
public:
    struct Inputs {
        PopoverModel model;
        PopoverActions actions;
        std::optional<PopoverUpdate> update;
        bool still = false;
        bool darkAppearance = true;
        // The stored typeface preset ("vazadarTypefaceDesktopMobile").
        std::optional<std::string> typeface;
        PagerBarMetrics metrics;
        std::function<void()> closePopover;
    };

    // `feed` may be null; it and `presses` outlive the view.
    PopoverView(PopoverTileFeed* feed, PopoverPressRegistry& presses, QWidget* parent = nullptr);

    void apply(Inputs inputs);

    // Dark whenever the appearance is dark or the tiles are detail tiles.
    static Theme theme(const PopoverModel& model, bool darkAppearance, const std::optional<std::string>& typeface);
    // 344.6 points mirroring the keypad, else the form factor's panel width.
    static double contentWidth(const PopoverModel& model);

    PopoverGrid* grid() const { return grid_; }
    WhatsNewBanner* banner() const { return banner_; }
    PopoverBackdrop* backdrop() const { return backdrop_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBackdrop();

    PopoverBackdrop* backdrop_ = nullptr;
    QWidget* gradient_ = nullptr;
    WhatsNewBanner* banner_;
    PopoverGrid* grid_;
};

}  // namespace vazadar
