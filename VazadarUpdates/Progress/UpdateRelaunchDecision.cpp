#include "VazadarUpdates/Progress/UpdateRelaunchDecision.hpp"

#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

namespace vazadar {

UpdateRelaunchDecision UpdateRelaunchDecision::make(const std::optional<std::string>& pendingVersion, const std::string& runningVersion) {
    if (!pendingVersion || pendingVersion->empty()) return {};
    if (*pendingVersion == runningVersion) return {Kind::success, "Vazadar updated to " + runningVersion};
    return {Kind::failure, UpdateProgressCopy::relaunchFailureMessage(*pendingVersion, runningVersion)};
}

}  // namespace vazadar
