#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "VazadarContracts/Device/KeypadDeviceControlling.hpp"
#include "VazadarDevice/Transport/LogiControlBusWaking.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

// Carries the keypad's seize and release requests off the main thread, one at a time and in
// the order asked: a release (which may block) never overtakes a later seize, and a request
// that a newer one has replaced before it ran is dropped, so the last request wins.
class KeypadHandover {
public:
    using Log = std::function<void(const std::string&)>;

    KeypadHandover(std::shared_ptr<KeypadDeviceControlling> device, std::shared_ptr<LogiControlBusWaking> wake,
                   std::string label, Log log);
    ~KeypadHandover();

    // Releases the keypad, then, when `wakeLogi`, wakes the vendor's control bus.
    void release(bool wakeLogi);
    void seize();
    // Releases now, on the calling thread, after the requests already queued; drops those
    // still waiting. Then wakes the control bus when asked.
    void releaseNow(bool wakeLogi);
    // Waits until every queued request has run.
    void drain();

private:
    void run(uint64_t generation, std::function<void()> work);

    std::shared_ptr<KeypadDeviceControlling> device_;
    std::shared_ptr<LogiControlBusWaking> wake_;
    Log log_;
    std::atomic<uint64_t> generation_{0};
    SerialQueue queue_;
};

}  // namespace vazadar
