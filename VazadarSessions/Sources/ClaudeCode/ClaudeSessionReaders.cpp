#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionReaders.hpp"

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Records/RegistryWatcher.hpp"

namespace vazadar {

ClaudeSessionReaders::~ClaudeSessionReaders() { stop(); }

void ClaudeSessionReaders::start(const Settings& settings, Handlers handlers) {
    auto watcher = std::make_shared<RegistryWatcher>(settings.registryDirectory, settings.rescanInterval, handlers.registryScan);
    if (settings.processStart) watcher->setProcessStart(settings.processStart);

    std::shared_ptr<AgentsReconciler> reconciler;
    if (settings.agentsRunner)
        reconciler = AgentsReconciler::make(settings.agentsRunner, settings.reconcileInterval, handlers.reconcilerResult);

    std::shared_ptr<SerialQueue> desktopQueue;
    std::shared_ptr<QueueTimer> desktopTimer;
    if (settings.desktopSessionsDirectory) {
        desktopQueue = std::make_shared<SerialQueue>(settings.labelPrefix + ".app.sessions.desktop");
        // The reader belongs to the timer's closures, so it lives as long as a read can run.
        auto reader = std::make_shared<DesktopMetadataReader>(*settings.desktopSessionsDirectory);
        auto read = [reader, deliver = handlers.desktopMetadata, wanted = handlers.desktopWanted] {
            if (wanted && !wanted()) return;
            deliver(reader->readAll());
        };
        desktopTimer = desktopQueue->repeating(settings.desktopScanInterval, read);
        // The first read runs at once, unless the timer was cancelled before it came up.
        desktopQueue->async([read, timer = std::weak_ptr<QueueTimer>(desktopTimer)] {
            auto live = timer.lock();
            if (live && !live->isCancelled()) read();
        });
    }

    {
        std::lock_guard lock(lock_);
        watcher_ = watcher;
        reconciler_ = reconciler;
        desktopQueue_ = desktopQueue;
        desktopTimer_ = desktopTimer;
    }
    watcher->start();
    if (reconciler) reconciler->start();
}

void ClaudeSessionReaders::stop() {
    std::shared_ptr<RegistryWatcher> watcher;
    std::shared_ptr<AgentsReconciler> reconciler;
    std::shared_ptr<SerialQueue> desktopQueue;
    std::shared_ptr<QueueTimer> desktopTimer;
    {
        std::lock_guard lock(lock_);
        watcher.swap(watcher_);
        reconciler.swap(reconciler_);
        desktopQueue.swap(desktopQueue_);
        desktopTimer.swap(desktopTimer_);
    }
    if (watcher) watcher->stop();
    if (reconciler) reconciler->stop();
    if (desktopTimer) desktopTimer->cancel();
    // Dropping the desktop queue joins its thread; a read in progress finishes first.
}

ClaudeSessionReaders::State ClaudeSessionReaders::state() const {
    std::lock_guard lock(lock_);
    return State{watcher_ != nullptr, reconciler_ != nullptr, desktopTimer_ != nullptr};
}

}  // namespace vazadar
