#include "Vazadar/VazadarApp/Controller/SystemEventSource.hpp"

namespace vazadar {

std::unique_ptr<SystemEventSource> SystemEventSource::start(std::shared_ptr<MainQueue> main, Targets targets,
                                                            LogindMonitor::Options options) {
    auto shared = std::make_shared<Targets>(std::move(targets));
    LogindMonitor::Handlers handlers;
    handlers.willSleep = [main, shared](std::function<void()> handBack) {
        main->post([shared, handBack = std::move(handBack)] {
            if (shared->willSleep) shared->willSleep(handBack);
            else handBack();
        });
    };
    handlers.didWake = [main, shared] {
        main->post([shared] {
            if (shared->didWake) shared->didWake();
        });
    };
    handlers.lockChanged = [main, shared](bool locked) {
        main->post([shared, locked] {
            if (shared->lockChanged) shared->lockChanged(locked);
        });
    };
    handlers.activeChanged = [main, shared](bool active) {
        main->post([shared, active] {
            if (shared->activeChanged) shared->activeChanged(active);
        });
    };
    auto monitor = LogindMonitor::start(std::move(handlers), std::move(options));
    if (!monitor) return nullptr;
    return std::unique_ptr<SystemEventSource>(new SystemEventSource(std::move(monitor)));
}

}  // namespace vazadar
