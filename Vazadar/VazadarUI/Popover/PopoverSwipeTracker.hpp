#pragma once
// Pages once per horizontal swipe: trackpad gestures by their phases, wheels without phases
// by bursts of events less than 0.25 s apart.
#include <functional>
#include <optional>

namespace vazadar {

class PopoverSwipeTracker {
public:
    struct Event {
        bool phased = false;   // part of a trackpad gesture (phase or momentum)
        bool began = false;
        bool ending = false;   // ended or cancelled
        double deltaX = 0;     // points
        double deltaY = 0;
        double timestamp = 0;  // seconds
    };

    std::function<void(int)> page = [](int) {};
    std::function<void(bool)> scrollGesture = [](bool) {};
    // Whether some key is held; paging waits while it is.
    std::function<bool()> keyHeld = [] { return false; };

    static constexpr double pageDistance = 30;
    static constexpr double burstGap = 0.25;

    // True when the event is used up (a horizontal movement).
    bool handle(const Event& event);
    // Forgets the swipe in progress and reports the gesture over.
    void reset();

private:
    bool finish(bool result);

    bool paged_ = false;
    double horizontal_ = 0;
    std::optional<double> lastPhaseLessTimestamp_;
};

}  // namespace vazadar
