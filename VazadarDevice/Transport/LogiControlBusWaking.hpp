#pragma once
#include <functional>
#include <string>

namespace vazadar {

// The last step of a hand-back on systems with Logitech's helper tool: put the keypad's
// control bus to sleep and wake it. Linux has no such tool; the application uses the
// no-op form and the takeover never waits for it.
class LogiControlBusWaking {
public:
    virtual ~LogiControlBusWaking() = default;
    virtual void wake(const std::function<void(const std::string&)>& log) = 0;
};

}  // namespace vazadar
