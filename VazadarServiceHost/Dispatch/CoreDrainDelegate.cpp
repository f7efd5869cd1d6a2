#include "VazadarServiceHost/Dispatch/CoreDrainDelegate.hpp"

#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchLauncher.hpp"

namespace vazadar {

void CoreDrainDelegate::drain() {
    if (runs_) runs_->stopAllRuns();
    (void)runtime_->callSynchronized("drain", "[]");
}

}  // namespace vazadar
