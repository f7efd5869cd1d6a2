#pragma once
#include <functional>
#include <string>
#include <utility>

namespace vazadar {

// The last step of a hand-back on systems with Logitech's helper tool: put the keypad's
// control bus to sleep and wake it. Linux has no such tool; the application uses the
// no-op form and the takeover never waits for it.
class LogiControlBusWaking {
public:
    virtual ~LogiControlBusWaking() = default;
    virtual void wake(const std::function<void(const std::string&)>& log) = 0;
};

class NoOpLogiControlBusWake final : public LogiControlBusWaking {
public:
    void wake(const std::function<void(const std::string&)>&) override {}
};

// Runs the tool's "gotosleep" then "wakeup" after checking its signature; every outcome
// is one log line. The seams are replaceable for tests.
class LogiControlBusWake final : public LogiControlBusWaking {
public:
    using Check = std::pair<bool, std::string>;
    std::function<std::string()> resolveToolPath;
    std::function<Check(const std::string&)> verifySignature;
    std::function<Check(const std::string&, const std::string&, double)> runStep;
    std::function<void(double)> sleep;
    double stepTimeout = 2.5;
    double gap = 0.15;

    LogiControlBusWake();
    void wake(const std::function<void(const std::string&)>& log) override;

    static Check defaultRunStep(const std::string& path, const std::string& verb, double timeout);
};

}  // namespace vazadar
