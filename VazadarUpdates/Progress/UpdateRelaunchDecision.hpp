#pragma once
// What the application says after an update relaunch: updated, not updated, or nothing.
#include <optional>
#include <string>

namespace vazadar {

struct UpdateRelaunchDecision {
    enum class Kind { success, failure, none };
    Kind kind = Kind::none;
    std::string message;

    // From the version recorded before the hand-off and the running one.
    static UpdateRelaunchDecision make(const std::optional<std::string>& pendingVersion, const std::string& runningVersion);
    bool operator==(const UpdateRelaunchDecision&) const = default;
};

}  // namespace vazadar
