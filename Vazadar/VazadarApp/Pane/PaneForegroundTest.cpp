#include "Vazadar/VazadarApp/Pane/PaneForegroundTest.hpp"

#include <set>

#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/X11/X11WindowActivation.hpp"

namespace vazadar {

PaneForegroundTest::PaneForegroundTest() : x11_(X11WindowActivation::connect()) {}
PaneForegroundTest::~PaneForegroundTest() = default;

bool PaneForegroundTest::operator()(int32_t pid) {
    if (pid == CurrentProcess::id()) return true;
    std::lock_guard lock(lock_);
    if (!x11_) return true;
    std::set<int32_t> seen;
    int32_t current = pid;
    for (int step = 0; step < maxAncestorSteps && current > 1 && seen.insert(current).second; ++step) {
        if (!x11_->windowsOfProcess(current).empty()) return x11_->activeWindowPID() == current;
        auto stat = readProcessStat(current);
        if (!stat) break;
        current = stat->parentPID;
    }
    return true;
}

std::function<bool(int32_t)> PaneForegroundTest::make() {
    auto test = std::make_shared<PaneForegroundTest>();
    return [test](int32_t pid) { return (*test)(pid); };
}

}  // namespace vazadar
