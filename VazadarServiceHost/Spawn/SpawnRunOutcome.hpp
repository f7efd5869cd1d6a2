#pragma once
// How a finished provider run ended, as the supervisor reports it.
#include <optional>
#include <string>

namespace vazadar {

struct SpawnRunOutcome {
    std::string outcome;  // "succeeded" or "failed"
    std::optional<std::string> reason;
    std::string summary;

    bool operator==(const SpawnRunOutcome&) const = default;
};

}  // namespace vazadar
