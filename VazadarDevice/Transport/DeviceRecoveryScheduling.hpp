#pragma once
#include <functional>

namespace vazadar {

// Runs a closure once, later, on another thread.
class DeviceRecoveryScheduling {
public:
    virtual ~DeviceRecoveryScheduling() = default;
    virtual void schedule(double after, std::function<void()> work) = 0;
};

}  // namespace vazadar
