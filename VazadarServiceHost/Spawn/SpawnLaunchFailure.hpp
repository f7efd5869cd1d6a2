#pragma once
// Why a run could not be prepared: one snake_case reason, also its description.
#include <string>

namespace vazadar {

struct SpawnLaunchFailure {
    std::string reason;

    bool operator==(const SpawnLaunchFailure&) const = default;
    const std::string& description() const { return reason; }
};

}  // namespace vazadar
