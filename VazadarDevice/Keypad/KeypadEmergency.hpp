#pragma once
#include <memory>

namespace vazadar {

class KeypadDevice;

// Process-wide registry of the live keypad devices, held weakly, for the last-chance
// hand-back at exit. Call releaseNow() from an exit handler or from a signal source
// (signalfd / asio::signal_set on a normal thread), never inside an asynchronous signal
// handler: it takes locks, waits and writes to the device.
struct KeypadEmergency {
    static void registerDevice(std::weak_ptr<KeypadDevice> device);
    // Hands back every registered device; true when each ends released or disconnected.
    static bool releaseNow();
    // Live registered devices (tests).
    static size_t liveCount();
};

}  // namespace vazadar
