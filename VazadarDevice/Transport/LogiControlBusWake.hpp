#pragma once
#include "VazadarDevice/Transport/LogiControlBusWaking.hpp"
#include <functional>
#include <string>
#include <utility>

namespace vazadar {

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
