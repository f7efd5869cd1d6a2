#pragma once
// The popover's newest tile image per key and the time of the newest delivery, so a delivery
// wakes only the squares whose image object changed. One for the life of the application;
// main thread only. Slots are never removed, so an observer keeps its slot across deliveries.
#include <cstdint>
#include <map>
#include <memory>

#include "Vazadar/VazadarApp/Popover/PopoverDetailTiles.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileClock.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileSlot.hpp"

namespace vazadar {

class PopoverTileFeed {
public:
    using Slot = PopoverTileSlot;
    using Clock = PopoverTileClock;

    // Every known or delivered key shows its delivered image (none when left out); then the
    // clock takes `time`, also when nothing changed. No images and time 0 empty the feed.
    void update(const PopoverTileImages& images, double time);
    // The key's slot, created empty on first use.
    Slot& slot(int64_t key);

    const std::map<int64_t, std::unique_ptr<Slot>>& slots() const { return slots_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

private:
    std::map<int64_t, std::unique_ptr<Slot>> slots_;
    Clock clock_;
};

}  // namespace vazadar
