#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/TelemetryRecording.hpp"

namespace vazadar {

class InertTelemetry final : public TelemetryRecording {
public:
    void setSampleProvider(std::function<TelemetrySample()> provider) override;
    void applyTelemetryPreference() override;
    void recordError(ErrorCounter kind) override;
    void recordApproval(bool allowed) override;
    void stop() override;
};

}  // namespace vazadar
