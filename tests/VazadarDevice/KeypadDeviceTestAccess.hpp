#pragma once
#include "VazadarDevice/Keypad/KeypadDevice.hpp"

namespace vazadar {

// What tests may reach inside a KeypadDevice.
class KeypadDeviceTestAccess {
public:
    // Returns once everything queued on the lifecycle queue so far has run.
    static void syncLifecycle(KeypadDevice& device) { device.lifecycle_->sync([] {}); }
    // Callers waiting for a step or teardown on another thread to end.
    static int waitingForWork(KeypadDevice& device) { return device.work_.waiting(); }
};

}  // namespace vazadar
