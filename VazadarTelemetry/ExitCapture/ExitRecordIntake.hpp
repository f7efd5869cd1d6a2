#pragma once
// Where exit records that arrive during a run are kept: the telemetry service.
#include "VazadarTelemetry/ExitCapture/ExitRecord.hpp"

namespace vazadar {

class ExitRecordIntake {
public:
    virtual ~ExitRecordIntake() = default;
    // Main thread. Stores the record and saves it when telemetry is active; otherwise drops it.
    virtual void recordExit(const ExitRecord& record) = 0;
};

}  // namespace vazadar
