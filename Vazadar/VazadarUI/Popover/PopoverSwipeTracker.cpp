#include "Vazadar/VazadarUI/Popover/PopoverSwipeTracker.hpp"

#include <cmath>

namespace vazadar {

bool PopoverSwipeTracker::handle(const Event& event) {
    if (event.phased) {
        lastPhaseLessTimestamp_.reset();
        if (event.began) {
            paged_ = false;
            horizontal_ = 0;
            scrollGesture(true);
        }
    } else {
        if (!lastPhaseLessTimestamp_ || event.timestamp < *lastPhaseLessTimestamp_ ||
            event.timestamp - *lastPhaseLessTimestamp_ > burstGap) {
            paged_ = false;
            horizontal_ = 0;
        }
        lastPhaseLessTimestamp_ = event.timestamp;
    }
    if (std::abs(event.deltaY) >= std::abs(event.deltaX) || keyHeld()) {
        if (!event.ending) return false;
        paged_ = false;
        return finish(false);
    }
    horizontal_ += event.deltaX;
    if (!paged_ && std::abs(horizontal_) > pageDistance) {
        paged_ = true;
        page(horizontal_ > 0 ? -1 : 1);
    }
    return event.ending ? finish(true) : true;
}

bool PopoverSwipeTracker::finish(bool result) {
    horizontal_ = 0;
    scrollGesture(false);
    return result;
}

void PopoverSwipeTracker::reset() {
    lastPhaseLessTimestamp_.reset();
    paged_ = false;
    horizontal_ = 0;
    scrollGesture(false);
}

}  // namespace vazadar
