#pragma once
// Usage telemetry: anonymous daily aggregates of what the application and its user do.
#include <functional>
#include <span>

#include "VazadarContracts/Services/ErrorCounter.hpp"
#include "VazadarContracts/Services/TelemetrySample.hpp"
#include "VazadarContracts/Services/UICounter.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

class TelemetryRecording {
public:
    virtual ~TelemetryRecording();

    // Main queue, once, right after creation: launches with one sample and starts the timers.
    virtual void start(std::function<TelemetrySample()> sampleProvider) = 0;
    // Re-reads the opt-out setting; cheap when it did not change.
    virtual void preferencesChanged() = 0;
    // Ends the timers and closes the run; may wait a few seconds for a last upload.
    virtual void shutdown() = 0;
    virtual void recordUIEvent(UICounter counter) = 0;
    virtual void recordError(ErrorCounter kind) = 0;
    virtual void recordApproval(bool allowed) = 0;
    // Every published list of sessions.
    virtual void observe(std::span<const SessionSnapshot> sessions) = 0;
    virtual bool isActive() const = 0;
};

}  // namespace vazadar
