#include "VazadarDevice/Sim/KeypadSimPanel.hpp"

#include <chrono>

#include "VazadarPlatform/Tasks/ThreadName.hpp"

namespace vazadar {

KeypadSimPanel::KeypadSimPanel(Draw draw) : draw_(std::move(draw)) {
    thread_ = std::thread([this] {
        setCurrentThreadName("KeypadSimPanel");
        run();
    });
}

KeypadSimPanel::~KeypadSimPanel() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void KeypadSimPanel::post(const Keys& keys) {
    {
        std::lock_guard guard(lock_);
        next_ = keys;
    }
    changed_.notify_all();
}

uint64_t KeypadSimPanel::drawn() {
    std::lock_guard guard(lock_);
    return drawn_;
}

bool KeypadSimPanel::waitUntilIdle(uint64_t count, double seconds) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::duration<double>(seconds),
                             [&] { return drawn_ >= count && !next_ && !drawing_; });
}

void KeypadSimPanel::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return next_ || stopping_; });
        if (!next_) return;
        Keys keys = std::move(*next_);
        next_.reset();
        drawing_ = true;
        guard.unlock();
        (void)draw_(keys);
        guard.lock();
        drawing_ = false;
        ++drawn_;
        changed_.notify_all();
    }
}

}  // namespace vazadar
