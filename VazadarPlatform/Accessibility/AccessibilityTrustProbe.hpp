#pragma once
// Whether another application's accessibility tree can be read: the session bus names an
// accessibility bus (org.a11y.Bus GetAddress) and toolkit accessibility is switched on
// (org.a11y.Status IsEnabled). One blocking check with a short time-out per call.
#include <optional>
#include <string>

namespace vazadar {

class AccessibilityTrustProbe {
public:
    struct Options {
        // The session bus to ask; none: the user's session bus from the environment.
        std::optional<std::string> sessionBusAddress;
        // Longest wait of each bus call, in seconds.
        double callTimeout = 0.5;
        // Whether AT_SPI_BUS_ADDRESS, when set, stands for the bus address step.
        bool readEnvironment = true;
    };

    struct Result {
        bool busReachable = false;
        bool enabled = false;
        // Why the check failed, a whole sentence; empty when trusted.
        std::string problem;

        bool trusted() const { return busReachable && enabled; }
    };

    AccessibilityTrustProbe() = delete;

    static Result check(const Options& options);
    static Result check() { return check(Options{}); }
};

}  // namespace vazadar
