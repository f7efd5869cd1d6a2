#pragma once
#include "VazadarDevice/Transport/DeviceRecoveryScheduling.hpp"

namespace vazadar {

// Runs scheduled closures on one process-wide recovery queue.
class SystemRecoveryScheduler final : public DeviceRecoveryScheduling {
public:
    void schedule(double after, std::function<void()> work) override;
};

}  // namespace vazadar
