#pragma once
// Runs the hook diagnostics for the running application: the facts are read on the main
// thread, the ping runs on a thread of its own, and the report comes back on the main queue.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsReport.hpp"

namespace vazadar {

class AppController;
class MainQueue;

struct HookDiagnosticsCheck {
    HookDiagnosticsCheck() = delete;

    // Everything but the ping, which is left unreachable. Main thread.
    static HookDiagnostics::Sources gather(const AppController& controller);
    // Main thread; `done` runs on `main` once curl has answered or given up.
    static void run(const AppController& controller, std::shared_ptr<MainQueue> main,
                    std::function<void(HookDiagnosticsReport)> done);
};

}  // namespace vazadar
