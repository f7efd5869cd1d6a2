#include "VazadarServiceHost/Dispatch/CoreDrainDelegate.hpp"

#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"

namespace vazadar {

void CoreDrainDelegate::drain() { (void)runtime_->callSynchronized("drain", "[]"); }

}  // namespace vazadar
