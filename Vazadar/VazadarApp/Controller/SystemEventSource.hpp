#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "VazadarPlatform/System/LogindMonitor.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

// The system's sleep, wake, lock and session events from logind, each brought to the main
// queue. Without logind nothing arrives (the platform layer logs that once).
class SystemEventSource {
public:
    struct Targets {
        // The inhibitor holding the sleep back goes when `handBack` is called (once, any thread).
        std::function<void(std::function<void()> handBack)> willSleep;
        std::function<void()> didWake;
        std::function<void(bool locked)> lockChanged;
        std::function<void(bool active)> activeChanged;
    };

    // Targets run on the main queue, in the order logind reported the events.
    static std::unique_ptr<SystemEventSource> start(std::shared_ptr<MainQueue> main, Targets targets,
                                                    LogindMonitor::Options options);

    bool holdsInhibitor() const { return monitor_->holdsInhibitor(); }

private:
    explicit SystemEventSource(std::unique_ptr<LogindMonitor> monitor) : monitor_(std::move(monitor)) {}
    std::unique_ptr<LogindMonitor> monitor_;
};

}  // namespace vazadar
