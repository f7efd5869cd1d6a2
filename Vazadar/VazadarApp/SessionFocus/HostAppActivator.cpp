#include "Vazadar/VazadarApp/SessionFocus/HostAppActivator.hpp"

#include <unordered_set>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/X11/X11WindowActivation.hpp"

namespace vazadar {

namespace {

// The walk of both lookups: `visit` answers for a process that shows a window.
template <class Visit>
std::optional<int32_t> walkToWindow(int32_t pid, X11WindowActivation& windows, Visit visit) {
    std::unordered_set<int32_t> visited;
    int32_t current = pid;
    for (int budget = HostAppActivator::walkLimit; budget > 0; --budget) {
        if (current < 2 || !visited.insert(current).second) return std::nullopt;
        auto found = windows.windowsOfProcess(current);
        if (!found.empty()) {
            visit(current, found);
            return current;
        }
        auto parent = HostAppActivator::parentProcessID(current);
        if (!parent) return std::nullopt;
        current = *parent;
    }
    return std::nullopt;
}

}  // namespace

HostAppActivator::HostAppActivator(std::string display, Log log) : display_(std::move(display)), log_(std::move(log)) {
    if (!log_) log_ = [](std::string_view line) { AppLog::log(line); };
}

std::optional<int32_t> HostAppActivator::parentProcessID(int32_t pid) {
    auto stat = readProcessStat(pid);
    if (!stat) return std::nullopt;
    return stat->parentPID;
}

std::optional<int32_t> HostAppActivator::hostApplicationPID(int32_t pid) {
    auto windows = X11WindowActivation::connect(display_);
    if (!windows) return std::nullopt;
    return walkToWindow(pid, *windows, [](int32_t, const std::vector<uint32_t>&) {});
}

bool HostAppActivator::activateHost(int32_t pid) {
    auto windows = X11WindowActivation::connect(display_);
    if (!windows) {
        log_("focus: no X display to bring pid " + std::to_string(pid) + " forward; the session could not be focused");
        return false;
    }
    bool activated = false;
    auto host = walkToWindow(pid, *windows, [&](int32_t, const std::vector<uint32_t>& found) {
        // Stacking order runs from the bottom: the last window is the front one.
        activated = windows->activate(found.back());
    });
    if (!host) {
        log_("focus: no window above pid " + std::to_string(pid) + "; the session could not be focused");
        return false;
    }
    if (!activated) log_("focus: the window of pid " + std::to_string(*host) + " could not be activated");
    return activated;
}

bool HostAppActivator::activate(const RunningApplication& application) {
    auto windows = X11WindowActivation::connect(display_);
    if (!windows) {
        log_("focus: no X display to bring " + application.bundleIdentifier + " forward; the session could not be focused");
        return false;
    }
    auto found = windows->windowsOfProcess(application.pid);
    if (found.empty()) {
        log_("focus: " + application.bundleIdentifier + " shows no window; the session could not be focused");
        return false;
    }
    if (!windows->activate(found.back())) {
        log_("focus: the window of " + application.bundleIdentifier + " could not be activated");
        return false;
    }
    return true;
}

}  // namespace vazadar
