#pragma once
// A one-shot timer on the main queue that can be invalidated: once invalidated, its action
// never runs. Copies share the same timer.
#include <atomic>
#include <functional>
#include <memory>

namespace vazadar {

class MainTimer {
public:
    // An inert timer: already invalid, invalidating it does nothing.
    MainTimer() = default;
    // A live timer.
    static MainTimer make();

    void invalidate();
    bool isValid() const { return valid_ && valid_->load(); }
    // `action` wrapped so that it runs only while this timer is valid.
    std::function<void()> guard(std::function<void()> action) const;

private:
    std::shared_ptr<std::atomic<bool>> valid_;
};

}  // namespace vazadar
