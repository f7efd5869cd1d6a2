#pragma once
// Reaches the telemetry service's state between its steps.
#include "VazadarTelemetry/Service/Telemetry.hpp"

namespace vazadar {

class TelemetryTestAccess {
public:
    static const TelemetryFile& file(const Telemetry& t) { return t.file_; }
    static bool sending(const Telemetry& t) { return t.sending_; }
    static bool forgetPending(const Telemetry& t) { return t.forgetPending_; }
    static bool sendAfterCurrent(const Telemetry& t) { return t.sendAfterCurrent_; }
    static void setLastCurrentAttempt(Telemetry& t, std::optional<Date> date) { t.lastCurrentAttemptAt_ = date; }
};

}  // namespace vazadar
