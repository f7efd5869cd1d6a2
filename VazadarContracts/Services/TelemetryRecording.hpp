#pragma once
// Usage telemetry: daily aggregates of errors and approvals.
#include <functional>

#include "VazadarContracts/Services/ErrorCounter.hpp"
#include "VazadarContracts/Services/TelemetrySample.hpp"

namespace vazadar {

class TelemetryRecording {
public:
    virtual ~TelemetryRecording();

    // Called on the main thread to read the application's current state.
    virtual void setSampleProvider(std::function<TelemetrySample()> provider) = 0;
    // Re-reads the opt-out setting; cheap when it did not change.
    virtual void applyTelemetryPreference() = 0;
    virtual void recordError(ErrorCounter kind) = 0;
    virtual void recordApproval(bool allowed) = 0;
    // Ends the timers and closes the run in the state file.
    virtual void stop() = 0;
};

}  // namespace vazadar
