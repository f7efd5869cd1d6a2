#pragma once
// Watches one tile feed slot for as long as it lives and reports each change of its image, so
// a view redraws when that slot, and only that slot, changes. Main thread only.
#include <functional>

#include "Vazadar/VazadarApp/Popover/PopoverTileSlot.hpp"

namespace vazadar {

class PopoverFeedImage {
public:
    PopoverFeedImage(PopoverTileSlot& slot, std::function<void()> changed) : slot_(slot) {
        id_ = slot_.observe(std::move(changed));
    }
    ~PopoverFeedImage() { slot_.stopObserving(id_); }
    PopoverFeedImage(const PopoverFeedImage&) = delete;
    PopoverFeedImage& operator=(const PopoverFeedImage&) = delete;

    const PadImageRef& image() const { return slot_.image(); }
    const PopoverTileSlot& slot() const { return slot_; }

private:
    PopoverTileSlot& slot_;
    ObserverID id_{};
};

}  // namespace vazadar
