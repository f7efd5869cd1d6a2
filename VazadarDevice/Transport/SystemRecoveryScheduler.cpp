#include "VazadarDevice/Transport/SystemRecoveryScheduler.hpp"

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

void SystemRecoveryScheduler::schedule(double after, std::function<void()> work) {
    static SerialQueue queue("com.vazadar.app.keypad.recovery");
    queue.asyncAfter(after, std::move(work));
}

}  // namespace vazadar
