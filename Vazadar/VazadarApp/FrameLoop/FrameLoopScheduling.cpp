#include "Vazadar/VazadarApp/FrameLoop/FrameLoopScheduling.hpp"

#include <atomic>
#include <memory>

namespace vazadar {

FrameLoopScheduling FrameLoopScheduling::live() {
    FrameLoopScheduling scheduling;
    scheduling.now = [] { return Date::now(); };
    scheduling.start = [](SerialQueue& queue, double interval, std::function<void()> tick) -> Cancel {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto shared = std::make_shared<std::function<void()>>(std::move(tick));
        queue.async([cancelled, shared] {
            if (!cancelled->load()) (*shared)();
        });
        auto timer = queue.repeating(interval, [cancelled, shared] {
            if (!cancelled->load()) (*shared)();
        });
        return [cancelled, timer] {
            cancelled->store(true);
            timer->cancel();
        };
    };
    return scheduling;
}

}  // namespace vazadar
