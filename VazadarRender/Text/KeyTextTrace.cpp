#include "VazadarRender/Text/KeyTextTrace.hpp"

namespace vazadar {

namespace {
thread_local KeyTextTrace* installedTrace = nullptr;
}

KeyTextTrace* KeyTextTrace::current() { return installedTrace; }
KeyTextTrace::Installation::Installation(KeyTextTrace& trace) : previous_(installedTrace) { installedTrace = &trace; }
KeyTextTrace::Installation::~Installation() { installedTrace = previous_; }

}  // namespace vazadar
