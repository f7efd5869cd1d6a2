#include "VazadarContracts/Services/TelemetrySample.hpp"

namespace vazadar {

TelemetrySample TelemetrySample::empty(TelemetrySettings settings) {
    TelemetrySample sample;
    const auto& kinds = AgentKind::builtIns();
    sample.enabledAgents.insert(kinds.begin(), kinds.end());
    sample.settings = std::move(settings);
    return sample;
}

}  // namespace vazadar
