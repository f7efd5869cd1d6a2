#pragma once
// Watches the tile feed's clock for as long as it lives: content built for `time()` moves in
// step with the delivered frames. Main thread only.
#include <functional>

#include "Vazadar/VazadarApp/Popover/PopoverTileClock.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class PopoverFeedClocked {
public:
    PopoverFeedClocked(PopoverTileClock& clock, std::function<void()> changed,
                       std::function<Date()> now = [] { return Date::now(); })
        : clock_(clock), now_(std::move(now)) {
        id_ = clock_.observe(std::move(changed));
    }
    ~PopoverFeedClocked() { clock_.stopObserving(id_); }
    PopoverFeedClocked(const PopoverFeedClocked&) = delete;
    PopoverFeedClocked& operator=(const PopoverFeedClocked&) = delete;

    // The clock's time once a frame was delivered, else the current time.
    double time() const { return clock_.time() > 0 ? clock_.time() : now_().secondsSinceReferenceDate; }

private:
    PopoverTileClock& clock_;
    std::function<Date()> now_;
    ObserverID id_{};
};

}  // namespace vazadar
