#pragma once
// What a remote install left on the host.
#include <optional>
#include <string>

namespace vazadar {

struct RemoteInstallResult {
    std::optional<std::string> version{};
    bool enabled = false;
    // The run's standard output and error, each trimmed, joined by a line feed.
    std::string log{};
    bool operator==(const RemoteInstallResult&) const = default;
};

}  // namespace vazadar
