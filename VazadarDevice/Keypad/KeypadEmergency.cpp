#include "VazadarDevice/Keypad/KeypadEmergency.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include "VazadarDevice/Keypad/KeypadDevice.hpp"

namespace vazadar {

namespace {
struct Registry {
    std::mutex lock;
    std::vector<std::weak_ptr<KeypadDevice>> boxes;
};
Registry& registry() {
    static Registry instance;
    return instance;
}
}  // namespace

void KeypadEmergency::registerDevice(std::weak_ptr<KeypadDevice> device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    std::erase_if(r.boxes, [](const auto& box) { return box.expired(); });
    r.boxes.push_back(std::move(device));
}

size_t KeypadEmergency::liveCount() {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return static_cast<size_t>(std::count_if(r.boxes.begin(), r.boxes.end(), [](const auto& b) { return !b.expired(); }));
}

bool KeypadEmergency::releaseNow() {
    std::vector<std::shared_ptr<KeypadDevice>> devices;
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        for (const auto& box : r.boxes)
            if (auto device = box.lock()) devices.push_back(std::move(device));
    }
    for (const auto& device : devices) device->emergencyRelease();
    for (const auto& device : devices) {
        auto state = device->state();
        if (state.is<TakeoverState::Released>()) continue;
        state = device->state();
        if (!state.is<TakeoverState::Disconnected>()) return false;
    }
    return true;
}

}  // namespace vazadar
