#pragma once
// The focused session's keys as regions of one canvas, laid out like the keypad's and phone's
// focus screens, in a scroll view no taller than the screen allows; outside the keypad shape
// the exit region sits under the scroll view. Persistent: regions keep their place (and a split
// card its scroll) across applies. Main thread only.
#include <QWidget>

#include <cstdint>
#include <map>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "VazadarContracts/Pad/PadFocus.hpp"
#include "VazadarContracts/Pad/PadFocusGeometry.hpp"

class QScrollArea;

namespace vazadar {

class PopoverFocusRegionView;
class PopoverPressRegistry;
class PopoverTileFeed;

class PopoverFocusView : public QWidget {
public:
    // `presses` outlives the view.
    explicit PopoverFocusView(PopoverPressRegistry& presses, QWidget* parent = nullptr);

    // `feed` may be null (outside the popover); `pagerBarHeight` is the pager bar's in points.
    void apply(const PadFocus& focus, const PopoverModel& model, const PopoverActions& actions, PopoverTileFeed* feed,
               double pagerBarHeight);

    const PadFocusGeometry& geometry() const { return geometry_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The region view of a key; null when the geometry has none.
    PopoverFocusRegionView* region(int64_t key) const;

private:
    PopoverPressRegistry& presses_;
    PadFocusGeometry geometry_;
    QScrollArea* scroll_;
    QWidget* canvas_;
    QWidget* below_;
    std::map<int64_t, PopoverFocusRegionView*> regions_;
};

}  // namespace vazadar
