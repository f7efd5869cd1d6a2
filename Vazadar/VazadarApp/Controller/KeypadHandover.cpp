#include "Vazadar/VazadarApp/Controller/KeypadHandover.hpp"

namespace vazadar {

KeypadHandover::KeypadHandover(std::shared_ptr<KeypadDeviceControlling> device,
                               std::shared_ptr<LogiControlBusWaking> wake, std::string label, Log log)
    : device_(std::move(device)), wake_(std::move(wake)), log_(std::move(log)), queue_(std::move(label)) {}

KeypadHandover::~KeypadHandover() { queue_.stop(); }

void KeypadHandover::run(uint64_t generation, std::function<void()> work) {
    queue_.async([this, generation, work = std::move(work)] {
        if (generation_.load() != generation) return;
        work();
    });
}

void KeypadHandover::release(bool wakeLogi) {
    run(++generation_, [this, wakeLogi] {
        device_->release();
        if (wakeLogi) wake_->wake(log_);
    });
}

void KeypadHandover::seize() {
    run(++generation_, [this] { device_->seize(); });
}

void KeypadHandover::releaseNow(bool wakeLogi) {
    ++generation_;
    queue_.sync([] {});
    device_->release();
    if (wakeLogi) wake_->wake(log_);
}

void KeypadHandover::drain() { queue_.sync([] {}); }

}  // namespace vazadar
