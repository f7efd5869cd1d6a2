#pragma once
// systemd-logind over D-Bus: a delay inhibitor held while the system is awake, so the
// application can hand the keypad back before sleep; the login session's lock and activity;
// and the power-off notice. Each is followed only when its handler is given. Without logind
// the layer says so once in the log and stays off.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "VazadarPlatform/System/LoginSessionState.hpp"

namespace vazadar {

class LogindMonitor {
public:
    // Called on the monitor's own queue; hop to your own before touching your state, and never
    // destroy the monitor from inside one.
    struct Handlers {
        // The system is about to sleep. The inhibitor that holds the sleep back is released when
        // `handBack` is called (from any thread, once; later calls do nothing).
        std::function<void(std::function<void()> handBack)> willSleep;
        // The system woke; the inhibitor was taken again before this is called.
        std::function<void()> didWake;
        // The session's lock (the Lock and Unlock requests and the LockedHint property), reported
        // on a change only.
        std::function<void(bool locked)> lockChanged;
        // The session's Active property, on a change only.
        std::function<void(bool active)> activeChanged;
        // The system is about to power off or restart.
        std::function<void()> willPowerOff;
    };

    struct Options {
        // The system bus when empty.
        std::optional<std::string> busAddress;
        std::string who = "Vazadar";
        std::string why = "Hands the keypad back before the system sleeps";
        // How long a call to logind may take before it counts as failed.
        double callTimeout = 2.0;
    };

    // Nothing when logind cannot be reached (logged once per process).
    static std::unique_ptr<LogindMonitor> start(Handlers handlers, Options options);
    // Closes the connection, which releases the inhibitor.
    ~LogindMonitor();
    LogindMonitor(const LogindMonitor&) = delete;
    LogindMonitor& operator=(const LogindMonitor&) = delete;

    // The last state seen; the default when logind knows no session of ours.
    LoginSessionState sessionState() const;
    bool followsSession() const;
    bool holdsInhibitor() const;

    // One reading of the session's state; nothing without logind or a session, or when logind
    // does not answer within `callTimeout` seconds.
    static std::optional<LoginSessionState> readSession(const std::optional<std::string>& busAddress = std::nullopt,
                                                        double callTimeout = 2.0);

    struct State;

private:
    explicit LogindMonitor(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace vazadar
