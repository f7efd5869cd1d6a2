#include "VazadarContracts/Services/TelemetryRecording.hpp"

namespace vazadar {

TelemetryRecording::~TelemetryRecording() = default;

}  // namespace vazadar
