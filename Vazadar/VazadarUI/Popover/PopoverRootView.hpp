#pragma once
// The top of the popover: follows the application controller, turning each change into a fresh
// model, update value and actions for the popover view (one rebuild per event-loop turn
// however many changes arrive). The squares read the controller's tile feed; the root owns the
// press registry.
// Main thread only.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverShellHooks.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class AppController;
class AppFonts;
class PopoverRebuildCoalescer;
class PopoverView;

class PopoverRootView : public QWidget {
public:
    // `fonts` (none: the widgets' own) outlives the view and reaches every widget below it.
    PopoverRootView(std::shared_ptr<AppController> controller, PopoverShellHooks hooks, AppFonts* fonts = nullptr,
                    QWidget* parent = nullptr);
    ~PopoverRootView() override;

    // Reads the pager bar metrics from the preferences; done each time the popover shows.
    void reloadMetrics();
    // Rebuilds at once; a pending rebuild is dropped.
    void rebuild();

    PopoverView* view() const { return view_; }
    PopoverPressRegistry& presses() { return presses_; }
    // The controller's layout in force.
    const PopoverLayoutDescriptor& layoutDescriptor() const;
    uint64_t rebuilds() const { return rebuilds_; }

private:
    void scheduleRebuild();
    PopoverNeighbours neighbours() const;

    std::shared_ptr<AppController> controller_;
    PopoverShellHooks hooks_;
    PopoverPressRegistry presses_;
    PopoverView* view_ = nullptr;
    PagerBarMetrics metrics_;
    ObserverID changeObserver_ = 0;
    PopoverRebuildCoalescer* coalescer_;
    uint64_t rebuilds_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar
