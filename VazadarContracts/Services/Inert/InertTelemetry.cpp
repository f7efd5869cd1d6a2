#include "VazadarContracts/Services/Inert/InertTelemetry.hpp"

namespace vazadar {

void InertTelemetry::setSampleProvider(std::function<TelemetrySample()>) {}
void InertTelemetry::applyTelemetryPreference() {}
void InertTelemetry::recordError(ErrorCounter) {}
void InertTelemetry::recordApproval(bool) {}
void InertTelemetry::stop() {}

}  // namespace vazadar
